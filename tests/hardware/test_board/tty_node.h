#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace test_board {

// The device node of the tty a USB-serial driver made for the board: a ttyUSBn whose USB device,
// on dummy_hcd's bus, has the board's vendor and product IDs, once the driver has bound it and
// its node is there. None before.
std::optional<std::string> BoardTty(std::uint16_t vendor, std::uint16_t product);

} // namespace test_board
