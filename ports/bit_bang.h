#pragma once

#include "ports/offered_ports.h"
#include "reader/port_io.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ports {

// An FTDI chip that clocks the card itself in synchronous bit-bang: each byte the host sends sets
// its pins, and the chip answers with what its pins read just before it set them.
struct BitBangChip {
    const char* name;
    // The most bytes in flight: the chip stops clocking once its buffer towards the host is full.
    std::size_t fifo;
};

// The chip of a USB-serial board, where it is one of those.
std::optional<BitBangChip> BitBangChipOf(const UsbDevice& device);

// The output pins of the card's wiring, as the bit-bang direction mask.
std::uint8_t BitBangOutputPins();

// The bytes that carry out a planned cycle on the chip's pins, and which of the bytes that come
// back answers each read of the cycle (none for a register the chip does not have).
struct BitBangStream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::optional<std::size_t>> answerAt;
    std::uint8_t endPins = 0; // the pins as the last byte leaves them
};

// The pins with the card's lines all deasserted, as a board holds them before anything is sent.
std::uint8_t DeassertedPins();

// The cycle on the registers at portBase, as the adapter's wiring is, from the pins as they are.
// A wait holds the lines for one byte more per default bit wait of the read cycle.
BitBangStream StreamFor(const std::vector<reader::PortOperation>& cycle, std::uint16_t portBase,
                        std::uint8_t pins);

// The status register values the reads of the cycle gave, from the bytes that came back for
// stream.bytes.
std::vector<std::uint16_t> AnswersFrom(const BitBangStream& stream,
                                       const std::vector<std::uint8_t>& returned);

} // namespace ports
