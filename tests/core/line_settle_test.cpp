// The wait after each change of a serial port's lines: which each driver needs, and a read
// through a board that reports its lines late.
#include "ports/line_settle.h"
#include "settling_port.h"

#include "reader/read_cycle.h"
#include "reader/simulated_card.h"
#include "support/card_samples.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <thread>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct SettleCase {
    const char* name;
    ports::SerialDriver driver;
    std::optional<microseconds> wait; // nothing: the port can carry no card
};

class Settle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settle, EachDriverGetsTheWaitItNeeds) {
    const SettleCase& c = GetParam();
    const std::optional<ports::LineSettle> settle = ports::SettleFor(c.driver);
    ASSERT_EQ(settle.has_value(), c.wait.has_value());
    if (settle) {
        EXPECT_EQ(settle->wait, *c.wait);
        // The user is told whose wait it is.
        EXPECT_NE(settle->reason.find(c.driver.uart ? "UART" : c.driver.name), std::string::npos)
            << settle->reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, Settle,
    ::testing::Values(
        SettleCase{"FtdiAsksTheChip", {"ftdi_sio"}, microseconds(0)},
        SettleCase{"Cp210xAsksTheChip", {"cp210x"}, microseconds(0)},
        SettleCase{"AUartIsARegister", {"", std::nullopt, std::nullopt, true}, microseconds(0)},
        // Two and a quarter polling intervals.
        SettleCase{"Ch341ByInterrupt", {"ch341-uart", milliseconds(1)}, microseconds(2250)},
        SettleCase{"Pl2303ByInterrupt", {"pl2303", milliseconds(8)}, milliseconds(18)},
        SettleCase{"HighSpeedInterval", {"pl2303", microseconds(125)}, microseconds(281)},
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
    EXPECT_EQ(settle->reason, "its driver is not one the program knows: waits 20 ms to be safe");
}

TEST(Settle, MillisecondsAreWrittenWithoutTrailingZeros) {
    EXPECT_EQ(ports::MillisecondsText(microseconds(0)), "0 ms");
    EXPECT_EQ(ports::MillisecondsText(microseconds(2250)), "2.25 ms");
    EXPECT_EQ(ports::MillisecondsText(microseconds(125)), "0.125 ms");
    EXPECT_EQ(ports::MillisecondsText(milliseconds(20)), "20 ms");
}

// A board that shows the card's output only lag after the lines moved, as a chip that reports
// by interrupt does: its status is what the card gave at least lag ago.
class LateBoard : public reader::PortIo {
public:
    LateBoard(reader::SimulatedCard& card, microseconds lag) : card_(card), lag_(lag) {
        history_.push_back({Clock::now(), card_.OutputLevel()});
    }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        if (address == Base) {
            card_.SetLines((value & 1) != 0, (value & 2) != 0);
            history_.push_back({Clock::now(), card_.OutputLevel()});
        }
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        if (address != Base + 1) {
            return 0xFFFF;
        }
        const auto seen = Clock::now() - lag_;
        bool level = history_.front().second;
        for (const auto& [when, output] : history_) {
            if (when <= seen) {
                level = output;
            }
        }
        return level ? 0 : 0x80;
    }

    static constexpr std::uint16_t Base = 0x378;

private:
    using Clock = std::chrono::steady_clock;
    reader::SimulatedCard& card_;
    microseconds lag_;
    std::deque<std::pair<Clock::time_point, bool>> history_;
};

std::array<std::uint8_t, 64> Memory() {
    std::array<std::uint8_t, 64> memory{};
    const std::string bytes = test_support::SampleBytes(memory.size(), 5);
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return memory;
}

std::string ReadThrough(reader::PortIo& port) {
    test_support::NoWait timing;
    card::CardImage image;
    reader::ReadCard(port, timing, LateBoard::Base, 0, image);
    return test_support::ImageBytes(image);
}

TEST(SettlingPort, AReadWaitsForABoardThatReportsLate) {
    const auto memory = Memory();
    reader::SimulatedCard card(memory);
    reader::SimulatedPort direct(card, LateBoard::Base);
    const std::string expected = ReadThrough(direct);
    ports::SettlingPort settled(std::make_unique<LateBoard>(card, microseconds(200)),
                                LateBoard::Base, microseconds(400));
    EXPECT_EQ(ReadThrough(settled), expected);

    // The same board without the wait: the fault the wait mends.
    reader::SimulatedCard again(memory);
    LateBoard late(again, microseconds(200));
    EXPECT_NE(ReadThrough(late), expected);
}

} // namespace
