#include "timed_card.h"

#include <gtest/gtest.h>

namespace {

using board_sim::TimedCard;

// Bits 1 to 4 of the card are 1, 0, 1, 0: each clock moves OUT between pulling low and not.
std::array<std::uint8_t, 64> AlternatingCard() {
    std::array<std::uint8_t, 64> memory{};
    memory[0] = 0xA0;
    return memory;
}

// The card after its address was set to 0 (a rising clock edge while reset is high) and
// clocked once, with the falling edge at cycle 1000; both settled.
TimedCard ClockedOnce() {
    TimedCard card(AlternatingCard());
    card.SetLines(0, true, false);
    card.SetLines(100, true, true);
    card.SetLines(200, false, true);
    card.SetLines(1000, false, false);
    card.PullsLow(2000);
    return card;
}

TEST(TimedCard, ShowsTheNextBitOnlyThreeMicrosecondsAfterTheFallingEdge) {
    TimedCard card(AlternatingCard());
    card.SetLines(0, true, false);
    card.SetLines(100, true, true);
    card.SetLines(200, false, true);
    EXPECT_TRUE(card.PullsLow(500)); // bit 1
    card.SetLines(1000, false, false);
    EXPECT_TRUE(card.PullsLow(1000 + TimedCard::ShowAfter - 1));
    EXPECT_FALSE(card.PullsLow(1000 + TimedCard::ShowAfter)); // bit 2
}

TEST(TimedCard, NamesWhenOutWillChange) {
    TimedCard card = ClockedOnce();
    EXPECT_EQ(card.NextEvent(), std::nullopt);
    card.SetLines(3000, false, true);
    EXPECT_EQ(card.NextEvent(), 3000 + TimedCard::SeenAfter);
    card.SetLines(4000, false, false);
    EXPECT_EQ(card.NextEvent(), 4000 + TimedCard::SeenAfter);
    card.PullsLow(4000 + TimedCard::SeenAfter);
    EXPECT_EQ(card.NextEvent(), 4000 + TimedCard::ShowAfter);
}

struct PulseCase {
    const char* name;
    std::uint64_t cycles;
    bool clocked;
};

void PrintTo(const PulseCase& c, std::ostream* out) {
    *out << c.name;
}

class TimedCardPulse : public ::testing::TestWithParam<PulseCase> {};

// A clock pulse shorter than a microsecond leaves the card where it was; one that long clocks it.
TEST_P(TimedCardPulse, ClocksTheCardOnlyWhenHeldAMicrosecond) {
    TimedCard card = ClockedOnce();
    ASSERT_FALSE(card.PullsLow(2000)); // bit 2
    card.SetLines(3000, false, true);
    card.SetLines(3000 + GetParam().cycles, false, false);
    card.SetLines(5000, false, true);
    card.SetLines(6000, false, false);
    // Two clocks lead to bit 4 (0), one to bit 3 (1).
    EXPECT_EQ(card.PullsLow(7000), !GetParam().clocked);
}

INSTANTIATE_TEST_SUITE_P(Pulses, TimedCardPulse,
                         ::testing::Values(PulseCase{"OneCycle", 1, false},
                                           PulseCase{"JustUnderAMicrosecond", 15, false},
                                           PulseCase{"AMicrosecond", 16, true},
                                           PulseCase{"TwoMicroseconds", 32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimedCard, TakesResetAndClockRisingTogetherAsOneEdge) {
    TimedCard card = ClockedOnce();
    ASSERT_FALSE(card.PullsLow(2000));
    // Both lines in one write: the clock rises while reset is high, so the address goes to 0.
    card.SetLines(3000, true, true);
    EXPECT_TRUE(card.PullsLow(4000));
}

} // namespace
