#pragma once

#include "ports/offered_ports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// "port 0x378"; "port /dev/ttyUSB0" for a serial port or a board, which have no address.
std::string PortLabel(std::uint16_t portBase, const std::vector<ports::OfferedPort>& offered);

} // namespace cli
