/*
 * Compares two ways of getting a card's credit: the count made bit by bit while a simulated card
 * is read, and the closed form worked out afterwards from the stored image. The random and uniform
 * cards go through one shared helper for this. Fixed images and amounts then pin the absolute
 * values, which agreement between the two could not prove.
 */
#include "reader/card_credit.h"

#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Memory = std::array<std::uint8_t, 64>;

// Reads the card with the window's read cycle and checks that the closed form of the image it
// stored gives the units the cycle counted bit by bit.
void ExpectClosedFormAgrees(const Memory& memory) {
    reader::SimulatedCard card(memory);
    reader::SimulatedPort port(card, 0x378);
    test_support::NoWait noWait;
    card::CardImage image;
    const std::int32_t counted = reader::ReadCard(port, noWait, 0x378, 0, image);
    ASSERT_EQ(reader::CreditUnitsOf(image), counted);
}

TEST(ClosedFormCredit, AgreesWithTheReadCycleForEveryValueOfEachCounterByte) {
    // The fixed seed brings a failing card back on the next run.
    std::mt19937 random(8);
    for (std::size_t counterByte = 8; counterByte <= 12; ++counterByte) {
        for (unsigned value = 0; value <= 255; ++value) {
            Memory memory;
            for (auto& byte : memory) {
                byte = static_cast<std::uint8_t>(random());
            }
            memory[counterByte] = static_cast<std::uint8_t>(value);
            ExpectClosedFormAgrees(memory);
        }
    }
}

TEST(ClosedFormCredit, AgreesWithTheReadCycleOnUniformCards) {
    // 0x55 and 0x0F both have four set bits, in different places.
    for (const std::uint8_t fill : {0x00, 0xFF, 0x55, 0x0F}) {
        Memory memory;
        memory.fill(fill);
        ExpectClosedFormAgrees(memory);
    }
}

TEST(ClosedFormCredit, KnownCounters) {
    card::CardImage image;
    EXPECT_EQ(reader::CreditUnitsOf(image), 37448); // all zero: 8 in every octal place
    for (int n = 1; n <= 64; ++n) {
        image.CardBytes[n] = 0xFF;
    }
    EXPECT_EQ(reader::CreditUnitsOf(image), 0);
    // The clear bits number 0, 1, 2, 3 and 4, under the octal weights 4096, 512, 64, 8 and 1: 512
    // + 128 + 24 + 4 = 668.
    const std::uint8_t descending[] = {0xFF, 0xFE, 0xFC, 0xF8, 0xF0};
    for (int k = 0; k < 5; ++k) {
        image.CardBytes[9 + k] = descending[k];
    }
    EXPECT_EQ(reader::CreditUnitsOf(image), 668);
    for (int n = 1; n <= 64; ++n) {
        image.CardBytes[n] = reader::DemoCardImage[static_cast<std::size_t>(n - 1)];
    }
    EXPECT_EQ(reader::CreditUnitsOf(image), 922);
}

// A unit is 0.02 dinars, so 922 units are 922 / 50 = 18.44.
TEST(ClosedFormCredit, DinarsAreTwoHundredthsPerUnit) {
    EXPECT_DOUBLE_EQ(reader::CreditDinars(0), 0.0);
    EXPECT_DOUBLE_EQ(reader::CreditDinars(922), 18.44);
    EXPECT_DOUBLE_EQ(reader::CreditDinars(37448), 748.96);
    EXPECT_DOUBLE_EQ(reader::CreditDinars(-1), -0.02);
}

} // namespace
