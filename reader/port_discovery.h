#pragma once

#include "reader/offered_ports.h"
#include "reader/port_report.h"

#include <vector>

namespace reader {

// The system's own list of parallel ports and what it grants this user (one file per system).
std::vector<ListedPort> ListSystemPorts();
AccessFacts ProbeSystemAccess(const OfferedPort& port);

} // namespace reader
