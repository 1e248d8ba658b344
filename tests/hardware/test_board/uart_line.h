#pragma once

#include <cstdint>
#include <vector>

namespace test_board {

// How one end of a serial line frames its bytes.
struct LineFormat {
    enum class Parity { None, Odd, Even, Mark, Space };

    double baud;
    int dataBits; // 5 to 8
    Parity parity;
    int stopBits; // 1 or 2
};

// What a receiver framing at `receiver` takes from `bytes` sent back to back at `sender`, the line
// idle before and after them. Each byte starts at a falling edge and is sampled once in the
// middle of each of its bits, as a UART does; one framed wrongly (its stop bit low, its parity
// wrong) is kept all the same, as the board's firmware keeps it. At the same speed and framing
// the bytes arrive as sent; at another speed they come garbled, fewer or none.
std::vector<std::uint8_t> Received(const std::vector<std::uint8_t>& bytes, const LineFormat& sender,
                                   const LineFormat& receiver);

} // namespace test_board
