/*
 * Exercises a simulated card in layers: first its reset and clock lines directly, then the same
 * lines through a port register, then a complete read of the demo card at two port addresses. The
 * card reacts to changes of level, so the order of the SetLines and WritePort calls is what each
 * card test is about. The last test stands apart and counts the passes of the timing loop.
 */
#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"
#include "reader/timing.h"

#include "support/no_wait.h"

#include <gtest/gtest.h>

namespace {

// Bits fill each byte from the top: a count of 10 gives 0xFF, 0xC0, then zeros. The count must
// stay within 0 to 512.
std::array<std::uint8_t, 64> FirstBitsSet(int count) {
    std::array<std::uint8_t, 64> memory{};
    for (int bit = 0; bit < count; ++bit) {
        memory[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    }
    return memory;
}

TEST(SimulatedCard, RisingClockUnderResetGoesToTheFirstBit) {
    reader::SimulatedCard card(FirstBitsSet(1));
    card.SetLines(false, false);
    card.SetLines(false, true);
    card.SetLines(false, false);
    EXPECT_FALSE(card.OutputLevel());
    card.SetLines(true, true);
    EXPECT_TRUE(card.OutputLevel());
}

TEST(SimulatedCard, AdvancesOnlyOnAFallingClockWithoutReset) {
    reader::SimulatedCard card(FirstBitsSet(2));
    card.SetLines(true, true);
    card.SetLines(false, true); // reset drops, clock stays high: no edge
    EXPECT_TRUE(card.OutputLevel());
    card.SetLines(false, false); // falling edge: bit 2
    EXPECT_TRUE(card.OutputLevel());
    card.SetLines(false, true); // rising edge without reset: still bit 2
    EXPECT_TRUE(card.OutputLevel());
    card.SetLines(false, false); // bit 3
    EXPECT_FALSE(card.OutputLevel());
}

TEST(SimulatedCard, WrapsAroundAtTheEndOfItsMemory) {
    reader::SimulatedCard card(FirstBitsSet(1));
    card.SetLines(true, true);
    card.SetLines(false, true);
    // 64 bytes of 8 bits make 512 falling edges for one full round, back to the single set bit.
    for (int pulse = 0; pulse < 512; ++pulse) {
        card.SetLines(false, false);
        card.SetLines(false, true);
    }
    EXPECT_TRUE(card.OutputLevel());
}

TEST(SimulatedPort, StatusBitSevenIsTheInverseOfTheCardOutput) {
    reader::SimulatedCard card(FirstBitsSet(1));
    reader::SimulatedPort port(card, 0x278);
    port.WritePort(0x278, 3);
    EXPECT_EQ(port.ReadPort(0x279) & 0x80, 0);
    port.WritePort(0x278, 2);
    port.WritePort(0x278, 0);
    EXPECT_EQ(port.ReadPort(0x279) & 0x80, 0x80);
    port.WritePort(0x378, 3); // another port's register does not reach the card
    EXPECT_EQ(port.ReadPort(0x279) & 0x80, 0x80);
}

TEST(DemoCard, ReadsAsItsImageWithACredit) {
    reader::SimulatedCard card(reader::DemoCardMemory());
    for (std::uint16_t base : {0x378, 0x278}) {
        const auto port = reader::SimulatedAdapter(card)(base);
        test_support::NoWait timing;
        card::CardImage image;
        EXPECT_EQ(reader::ReadCard(*port, timing, base, 20000, image), 922);
        // CardBytes counts from 1, DemoCardImage from 0.
        for (int n = 1; n <= 64; ++n) {
            EXPECT_EQ(image.CardBytes[n], reader::DemoCardImage[static_cast<std::size_t>(n - 1)]);
        }
    }
}

TEST(BusyTiming, WaitMakesNPlusOnePasses) {
    reader::BusyTiming timing;
    timing.Wait(0);
    EXPECT_EQ(timing.passes(), 1u);
    timing.Wait(20000);
    // The count adds up over calls: 1 from Wait(0) plus 20001 from Wait(20000). Negative counts
    // add nothing.
    EXPECT_EQ(timing.passes(), 20002u);
    timing.Wait(-1);
    timing.Wait(-20000);
    EXPECT_EQ(timing.passes(), 20002u);
}

} // namespace
