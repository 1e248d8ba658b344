#pragma once

#include "reader/port_report.h"

#include <cstdint>
#include <functional>

namespace reader {

// Opens the port's device and closes it again, which claims nothing, and asks directIo whether
// direct I/O to the port's registers is granted.
AccessFacts ProbeParportAccess(const OfferedPort& port,
                               const std::function<bool(std::uint16_t)>& directIo);

} // namespace reader
