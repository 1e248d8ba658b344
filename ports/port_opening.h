#pragma once

#include "claim_limit.h"
#include "ports/port_assessment.h"

#include <memory>

namespace ports {

// The read's side of the rule: the port through the first ready way. While the port is busy it
// asks again, so that a brief holder (a printer job) can finish, up to BusyPortLimit; a port
// still busy, or refused, becomes a stand-in that fails with the assessment's advice.
std::unique_ptr<reader::PortIo> OpenByWays(const OfferedPort& port,
                                           const std::vector<PortWay>& ways, ClaimClock& clock);

} // namespace ports
