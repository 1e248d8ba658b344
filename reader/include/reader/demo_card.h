#pragma once

#include <array>
#include <cstdint>

namespace reader {

// What Read card shows for the card of the demo program.
extern const std::array<std::uint8_t, 64> DemoCardImage;

// The levels the demo card drives on its output: the port inverts them back into the image.
std::array<std::uint8_t, 64> DemoCardMemory();

} // namespace reader
