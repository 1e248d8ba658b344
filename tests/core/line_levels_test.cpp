#include "reader/adapter_lines.h"
#include "reader/line_test.h"
#include "reader/simulated_card.h"
#include "serial_lines_port.h"

#include "support/no_wait.h"
#include "support/recording_port.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using test_support::PortOperation;

constexpr std::uint16_t Base = 0x278;

// A port whose status register gives the values of a list in turn, the last one for good.
class StatusSequence : public reader::PortIo {
public:
    explicit StatusSequence(std::vector<std::uint16_t> statuses) : statuses_(std::move(statuses)) {}
    void WritePort(std::uint16_t, std::uint16_t) override {}
    std::uint16_t ReadPort(std::uint16_t) override {
        const std::uint16_t status = statuses_.at(next_);
        next_ = std::min(next_ + 1, statuses_.size() - 1);
        return status;
    }

private:
    std::vector<std::uint16_t> statuses_;
    std::size_t next_ = 0;
};

struct LevelCase {
    bool reset;
    bool clock;
    std::uint16_t status; // as the port reads it
    std::uint16_t written;
    const char* text;
};

class SetLines : public testing::TestWithParam<LevelCase> {};

TEST_P(SetLines, WritesTheDataRegisterOnceAndReadsOutFromStatusBitSeven) {
    const LevelCase c = GetParam();
    StatusSequence status({c.status});
    test_support::PortRecord record;
    test_support::RecordingPort port(status, record);
    test_support::NoWait noWait;

    const reader::LineLevels levels =
        reader::SetLinesAndReadOutput(port, noWait, Base, c.reset, c.clock);

    EXPECT_EQ(record.operations,
              (std::vector<PortOperation>{{true, Base, c.written}, {false, Base + 1, c.status}}));
    EXPECT_EQ(reader::LinesText(levels), c.text);
}

// Bit 7 set is the card's output low, as a parallel port reads pin 11; the other bits and the
// next register in the high byte say nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, SetLines,
    testing::Values(LevelCase{false, false, 0x80, 0, "RST low, CLK low, OUT low"},
                    LevelCase{false, true, 0x00, 2, "RST low, CLK high, OUT high"},
                    LevelCase{true, false, 0xFF7F, 1, "RST high, CLK low, OUT high"},
                    LevelCase{true, true, 0x00FF, 3, "RST high, CLK high, OUT low"}));

// A parallel port and a serial board show the same card's output alike: the wiring is the
// read cycle's, whichever adapter stands for the registers.
class LoopedBackBoard : public ports::ModemLines {
public:
    void Assert(unsigned lines) override { asserted_ |= lines; }
    void Deassert(unsigned lines) override { asserted_ &= ~lines; }
    // A UART's loopback: RTS comes back as CTS.
    unsigned AssertedInputs() override { return (asserted_ & ports::Rts) != 0 ? ports::Cts : 0u; }

private:
    unsigned asserted_ = 0;
};

TEST(SetLines, OnASerialBoardInLoopbackOutFollowsClk) {
    ports::SerialLinesPort port(std::make_unique<LoopedBackBoard>(), Base);
    test_support::NoWait noWait;
    for (const bool reset : {false, true}) {
        for (const bool clock : {false, true, false}) {
            EXPECT_EQ(reader::SetLinesAndReadOutput(port, noWait, Base, reset, clock).output, clock)
                << "RST " << reset << ", CLK " << clock;
        }
    }
}

TEST(SetLines, ReachTheCardAsTheReadCycleDrivesIt) {
    // The first bit of the card is 1, the second 0.
    std::array<std::uint8_t, 64> memory{0x80};
    reader::SimulatedCard card(memory);
    reader::SimulatedPort port(card, Base);
    test_support::NoWait noWait;
    EXPECT_TRUE(reader::SetLinesAndReadOutput(port, noWait, Base, true, true).output);
    EXPECT_TRUE(reader::SetLinesAndReadOutput(port, noWait, Base, false, true).output);
    EXPECT_FALSE(reader::SetLinesAndReadOutput(port, noWait, Base, false, false).output);
}

TEST(WatchOutput, ReadsTenTimesASecondAndTellsOnlyTheChanges) {
    // OUT high, high, low, low, high, then low for good.
    StatusSequence status({0x00, 0x00, 0x80, 0x80, 0x00, 0x80});
    test_support::RecordingTiming clock;
    const reader::LineLevels start{true, false, true};
    std::vector<std::string> told;
    int reads = 0;

    reader::WatchOutput(
        status, clock, Base, start, [&] { return ++reads > 8; },
        [&](const reader::LineLevels& now) { told.push_back(reader::LinesText(now)); });

    EXPECT_EQ(told,
              (std::vector<std::string>{"RST high, CLK low, OUT low", "RST high, CLK low, OUT high",
                                        "RST high, CLK low, OUT low"}));
    EXPECT_EQ(clock.sleeps, std::vector<int>(9, 100));
}

TEST(WatchOutput, StopsBeforeReadingAgainWhenAskedDuringTheWait) {
    test_support::PortRecord record;
    StatusSequence status({0x00});
    test_support::RecordingPort port(status, record);
    test_support::RecordingTiming clock;
    reader::WatchOutput(
        port, clock, Base, {}, [] { return true; }, [](const reader::LineLevels&) {});
    EXPECT_EQ(record.reads(), 0);
    EXPECT_EQ(clock.sleeps.size(), 1u);
}

} // namespace
