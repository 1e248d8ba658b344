#pragma once

#include "card/card_image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace test_support {

// Bytes that differ from offset to offset and from seed to seed.
inline std::string SampleBytes(std::size_t count, int seed) {
    std::string bytes(count, '\0');
    for (std::size_t k = 0; k < count; ++k) {
        bytes[k] = static_cast<char>((k * 37 + static_cast<std::size_t>(seed)) & 0xFF);
    }
    return bytes;
}

// An image as a card read leaves it: texts with a leading space.
inline card::CardImage SampleReadImage(int seed) {
    card::CardImage image;
    for (int n = 1; n <= card::CardSize; ++n) {
        const auto value = static_cast<std::uint8_t>(n * 11 + seed);
        image.StoreReadByte(n, card::BinaryDigits(value), value);
    }
    return image;
}

inline std::string ImageBytes(const card::CardImage& image) {
    std::string bytes;
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes += static_cast<char>(image.CardBytes[n]);
    }
    return bytes;
}

inline void ExpectSameImage(const card::CardImage& actual, const card::CardImage& expected) {
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(actual.CardBytes[n], expected.CardBytes[n]) << "entry " << n;
        EXPECT_EQ(actual.CardBinText[n], expected.CardBinText[n]) << "entry " << n;
        EXPECT_EQ(actual.CardHexText[n], expected.CardHexText[n]) << "entry " << n;
    }
}

} // namespace test_support
