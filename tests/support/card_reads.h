#pragma once

#include "card/card_image.h"
#include "reader/port_io.h"
#include "reader/read_cycle.h"

#include "support/card_samples.h"
#include "support/no_wait.h"

#include <array>
#include <cstdint>
#include <string>

namespace test_support {

using CardMemory = std::array<std::uint8_t, 64>;

// A card's memory that differs from byte to byte and from seed to seed.
inline CardMemory ScrambledMemory(int seed) {
    CardMemory memory{};
    const std::string bytes = SampleBytes(memory.size(), seed);
    for (std::size_t k = 0; k < memory.size(); ++k) {
        memory[k] = static_cast<std::uint8_t>(bytes[k]);
    }
    return memory;
}

// What one read of a card gives: its image and its credit.
struct CardRead {
    card::CardImage image;
    std::int32_t credit = 0;
};

inline CardRead ReadThrough(reader::PortIo& port, std::uint16_t base) {
    NoWait noWait;
    CardRead read;
    read.credit = reader::ReadCard(port, noWait, base, reader::DefaultDelayCount, read.image);
    return read;
}

} // namespace test_support
