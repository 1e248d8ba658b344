#pragma once

#include <cstdint>

namespace reader {

// The adapter's wiring on a parallel port's registers: data bit 0 drives the card's RST and bit 1
// its CLK; status bit 7 reads its OUT inverted, as a port presents pin 11. Every other adapter
// stands for these bits.
constexpr std::uint8_t ResetBit = 0x01;
constexpr std::uint8_t ClockBit = 0x02;
constexpr std::uint8_t CardOutputBit = 0x80;

// The data register value that sets RST and CLK high where asked and low otherwise.
constexpr std::uint16_t DataLines(bool reset, bool clock) {
    return static_cast<std::uint16_t>((reset ? ResetBit : 0) | (clock ? ClockBit : 0));
}

// Whether the card drives OUT high, from a read of the status register.
constexpr bool CardOutputHigh(std::uint16_t status) {
    return (status & CardOutputBit) == 0;
}

} // namespace reader
