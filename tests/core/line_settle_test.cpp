// The wait after each change of a serial port's lines: which each driver needs, and a read
// through a board that reports its lines late.
#include "ports/line_settle.h"
#include "settling_port.h"

#include "reader/read_cycle.h"
#include "reader/simulated_card.h"
#include "support/card_samples.h"
#include "support/late_board.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The driver's braces hold the name, then the polling interval, the latency and the UART mark, so
// a later one can be given only with std::nullopt in the places before it.
struct SettleCase {
    const char* name;
    ports::SerialDriver driver;
    std::optional<microseconds> wait; // nothing: the port can carry no card
};

class Settle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settle, EachDriverGetsTheWaitItNeeds) {
    const SettleCase& c = GetParam();
    const std::optional<ports::LineSettle> settle = ports::SettleFor(c.driver);
    // This has to be an ASSERT: below, c.wait is dereferenced once settle is known to hold a
    // value, which is sound only if both agree.
    ASSERT_EQ(settle.has_value(), c.wait.has_value());
    if (settle) {
        EXPECT_EQ(settle->wait, *c.wait);
        // The user is told whose wait it is.
        EXPECT_NE(settle->reason.find(c.driver.uart ? "UART" : c.driver.name), std::string::npos)
            << settle->reason;
    }
}

// The interval counts only for drivers known to report by interrupt: pl2303 at 8 ms waits 20 ms,
// and at 125 microseconds 312.5 is cut to 312. An unknown name gets SafeSettle even with an
// interval, and cdc_acm gets no wait at all whatever its interval.
INSTANTIATE_TEST_SUITE_P(
    Drivers, Settle,
    ::testing::Values(
        SettleCase{"FtdiAsksTheChip", {"ftdi_sio"}, microseconds(0)},
        SettleCase{"Cp210xAsksTheChip", {"cp210x"}, microseconds(0)},
        SettleCase{"AUartIsARegister", {"", std::nullopt, std::nullopt, true}, microseconds(0)},
        // Two and a half polling intervals.
        SettleCase{"Ch341ByInterrupt", {"ch341-uart", milliseconds(1)}, microseconds(2500)},
        SettleCase{"Pl2303ByInterrupt", {"pl2303", milliseconds(8)}, milliseconds(20)},
        SettleCase{"HighSpeedInterval", {"pl2303", microseconds(125)}, microseconds(312)},
        SettleCase{"AnInterruptDriverWithoutAnInterval", {"ch341-uart"}, ports::SafeSettle},
        SettleCase{"AnUnknownDriver", {"mos7840", milliseconds(1)}, ports::SafeSettle},
        SettleCase{
            "FtdisWindowsDriver", {"FTSER2K", std::nullopt, milliseconds(2)}, milliseconds(4)},
        SettleCase{"FtdisDefaultLatency", {"FTSER2K"}, milliseconds(18)},
        SettleCase{"AcmHasNoCts", {"cdc_acm", milliseconds(16)}, std::nullopt},
        SettleCase{"WindowsAcmHasNoCts", {"usbser"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settle, ADriverTheSystemDoesNotNameWaitsSafely) {
    const auto settle = ports::SettleFor({});
    ASSERT_TRUE(settle.has_value());
    EXPECT_EQ(settle->wait, ports::SafeSettle);
    EXPECT_EQ(settle->reason, "its driver is not one the program knows, so the wait is a safe one");
}

TEST(Settle, MillisecondsAreWrittenWithoutTrailingZeros) {
    // Up to three decimals are kept, enough for a single microsecond, so 2250 gives "2.25" and 125
    // gives "0.125".
    EXPECT_EQ(ports::MillisecondsText(microseconds(0)), "0 ms");
    EXPECT_EQ(ports::MillisecondsText(microseconds(2250)), "2.25 ms");
    EXPECT_EQ(ports::MillisecondsText(microseconds(2500)), "2.5 ms");
    EXPECT_EQ(ports::MillisecondsText(microseconds(125)), "0.125 ms");
    EXPECT_EQ(ports::MillisecondsText(milliseconds(20)), "20 ms");
}

constexpr std::uint16_t Base = 0x378;

std::array<std::uint8_t, 64> Memory() {
    std::array<std::uint8_t, 64> memory{};
    const std::string bytes = test_support::SampleBytes(memory.size(), 5);
    // The copy takes its length from the string, so the string must not be longer than the 64
    // bytes of the array.
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return memory;
}

// Reads the whole card through the given port into a fresh image and returns the bytes as one
// string, so that reads through different ports can be compared directly.
std::string ReadThrough(reader::PortIo& port) {
    test_support::NoWait timing;
    card::CardImage image;
    reader::ReadCard(port, timing, Base, 0, image);
    return test_support::ImageBytes(image);
}

TEST(SettlingPort, AReadWaitsForABoardThatReportsLate) {
    const auto memory = Memory();
    reader::SimulatedCard card(memory);
    reader::SimulatedPort direct(card, Base);
    // The read through the direct port sets the reference for both boards below.
    const std::string expected = ReadThrough(direct);
    // The settling port owns the board, but the board works on the card declared above, which must
    // outlive it. The wait of 400 microseconds is twice the board's delay of 200.
    ports::SettlingPort settled(
        std::make_unique<test_support::LateBoard>(card, Base, microseconds(200)), Base,
        microseconds(400));
    EXPECT_EQ(ReadThrough(settled), expected);

    // The same board without the wait: the fault the wait mends.
    reader::SimulatedCard again(memory);
    // This board gets a fresh card with the same memory, so the two reads already made from the
    // first card cannot be what makes the result differ.
    test_support::LateBoard late(again, Base, microseconds(200));
    EXPECT_NE(ReadThrough(late), expected);
}

} // namespace
