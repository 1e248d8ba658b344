#pragma once

#include "board_version.h"
#include "reader/port_io.h"

#include <optional>
#include <string>

namespace ports {

// The reader board's protocol that this program speaks, and the firmware that comes with it.
constexpr int BoardProtocol = ORVA_BOARD_PROTOCOL;
constexpr const char* BoardFirmware = ORVA_BOARD_FIRMWARE;

// The firmware a reader board greeted with on the port; none for any other port, or a board
// that has not greeted yet.
std::optional<std::string> GreetedFirmware(reader::PortIo& port);

} // namespace ports
