/*
 * Checks that a serial adapter, whose modem lines are wired to a card, behaves like a parallel
 * port for the read cycle. SerialLinesPort turns data register writes into Assert and Deassert
 * calls and builds the status register from the CTS input. BoardWithCard receives those calls,
 * moves the simulated card's lines and notes the traffic in a Record. The port owns the board, but
 * each test keeps the Record, and uses it to inspect the lines or to make calls fail.
 */
#include "serial_lines_port.h"

#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

#include "support/card_reads.h"
#include "support/card_samples.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Image = test_support::CardMemory;
using test_support::CardRead;
using test_support::ScrambledMemory;

constexpr unsigned OutputLines = ports::Dtr | ports::Rts;
// A line the adapter does not use, which must keep its level.
constexpr unsigned OtherLine = 1u << 8;

// A 5 V serial board wired to a card: its TTL pins are low while their line is asserted. Counts
// the system's calls, and fails every call from number failAt on, as a board pulled out does.
class BoardWithCard : public ports::ModemLines {
public:
    // Lives in the test, outside the board, so it can still be read and changed after the board
    // has been moved into the port. It must outlive the port.
    struct Record {
        int calls = 0;
        unsigned asserted = OtherLine;
        std::vector<unsigned> changed; // the lines of every Assert and Deassert
        int failAt = 0;
    };

    BoardWithCard(reader::SimulatedCard& card, Record& record) : card_(card), record_(record) {}

    void Assert(unsigned lines) override {
        // Comes before the change of state, so a call that fails moves no line and leaves no entry
        // in changed.
        call();
        record_.asserted |= lines;
        moved(lines);
    }
    void Deassert(unsigned lines) override {
        call();
        record_.asserted &= ~lines;
        moved(lines);
    }
    unsigned AssertedInputs() override {
        call();
        // CTS sits at the card's output level: asserted while it is low.
        return card_.OutputLevel() ? 0u : ports::Cts;
    }

private:
    void call() {
        // Calls are counted even when none is to fail; a failAt of 0 turns failing off.
        if (++record_.calls >= record_.failAt && record_.failAt > 0) {
            throw std::runtime_error("Serial port failed: Input/output error");
        }
    }
    void moved(unsigned lines) {
        record_.changed.push_back(lines);
        // DTR drives RST and RTS drives CLK, both inverted: with neither asserted, both card lines
        // are high.
        card_.SetLines((record_.asserted & ports::Dtr) == 0, (record_.asserted & ports::Rts) == 0);
    }

    reader::SimulatedCard& card_;
    Record& record_;
};

constexpr std::uint16_t Base = 0x378;

class SameCardOnEitherAdapter : public testing::TestWithParam<Image> {};

TEST_P(SameCardOnEitherAdapter, GivesTheSameImageAndCreditAsAParallelPort) {
    reader::SimulatedCard onParallel(GetParam());
    reader::SimulatedPort parallel(onParallel, Base);
    // The parallel read is the reference; the serial read below has its own card with the same
    // memory, so neither read moves the other's address.
    const CardRead expected = test_support::ReadThrough(parallel, Base);

    reader::SimulatedCard onSerial(GetParam());
    BoardWithCard::Record record;
    ports::SerialLinesPort serial(std::make_unique<BoardWithCard>(onSerial, record), Base);
    const CardRead read = test_support::ReadThrough(serial, Base);

    test_support::ExpectSameImage(read.image, expected.image);
    EXPECT_EQ(read.credit, expected.credit);
    // At most one call of the system for each of the cycle's 1027 writes and 512 reads; writes
    // that leave the lines as they are make none.
    EXPECT_LE(record.calls, 1027 + 512);
    for (const unsigned lines : record.changed) {
        EXPECT_EQ(lines & ~OutputLines, 0u) << "a line the adapter does not drive was moved";
    }
    EXPECT_NE(record.asserted & OtherLine, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cards, SameCardOnEitherAdapter,
                         testing::Values(reader::DemoCardMemory(), ScrambledMemory(5), Image{},
                                         ScrambledMemory(200)));

// Writes before, then value, and gives the levels and the number of system calls that the second
// write must cause. Bit 0 set means RST high, bit 1 set means CLK high.
struct LineCase {
    std::uint16_t before;
    std::uint16_t value;
    bool rstHigh;
    bool clkHigh;
    int calls; // one for lines that all move one way
};

class DataRegisterLines : public testing::TestWithParam<LineCase> {};

TEST_P(DataRegisterLines, DriveRstFromBitZeroAndClkFromBitOneThroughActiveLowLines) {
    const LineCase c = GetParam();
    reader::SimulatedCard card(Image{});
    BoardWithCard::Record record;
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);
    port.WritePort(Base, c.before);
    // Taken after the first write, so that only the calls of the second are counted.
    const int callsBefore = record.calls;

    port.WritePort(Base, c.value);

    EXPECT_EQ((record.asserted & ports::Dtr) == 0, c.rstHigh) << "RST";
    EXPECT_EQ((record.asserted & ports::Rts) == 0, c.clkHigh) << "CLK";
    EXPECT_EQ(record.calls - callsBefore, c.calls);
    EXPECT_NE(record.asserted & OtherLine, 0u);
}

// From 3 to 2 only RST falls, which takes one call; from 2 to 2 nothing moves, so no call is made.
INSTANTIATE_TEST_SUITE_P(
    Writes, DataRegisterLines,
    testing::Values(LineCase{3, 0, false, false, 1}, LineCase{0, 3, true, true, 1},
                    LineCase{0, 1, true, false, 1}, LineCase{0, 2, false, true, 1},
                    LineCase{3, 2, false, true, 1}, LineCase{2, 2, false, true, 0},
                    // Only bits 0 and 1 are wired.
                    LineCase{0, 0xFC, false, false, 0},
                    // One line up, the other down: two calls.
                    LineCase{1, 2, false, true, 2}));

TEST(SerialLinesPort, FirstWriteSetsBothLinesWhateverTheBoardStartedWith) {
    reader::SimulatedCard card(Image{});
    BoardWithCard::Record record;
    // RTS already has the level that the write of 1 needs. The port must set it all the same,
    // because it cannot know how the board started.
    record.asserted |= ports::Rts;
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);

    port.WritePort(Base, 1);

    EXPECT_EQ(record.asserted & OutputLines, unsigned{ports::Rts});
    // RTS is asserted first, then DTR is deasserted, each in a call of its own.
    EXPECT_EQ(record.changed, (std::vector<unsigned>{ports::Rts, ports::Dtr}));
}

TEST(SerialLinesPort, StatusBitSevenIsSetWhileTheCardOutputIsLow) {
    // Address 0 holds a 0 bit, address 1 a 1 bit.
    reader::SimulatedCard card(Image{0x40});
    BoardWithCard::Record record;
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);
    port.WritePort(Base, 0);
    EXPECT_EQ(port.ReadPort(Base + 1) & 0xFF, 0x80);
    // Writing 2 and then 0 is one clock pulse, which takes the card from address 0 to address 1.
    port.WritePort(Base, 2);
    port.WritePort(Base, 0);
    EXPECT_EQ(port.ReadPort(Base + 1) & 0xFF, 0x00);
}

TEST(SerialLinesPort, OtherAddressesReachNoLine) {
    reader::SimulatedCard card(Image{});
    BoardWithCard::Record record;
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);
    port.WritePort(Base + 2, 3);
    port.WritePort(Base + 1, 3);
    // The data register does not read back: the result is all ones, without a system call.
    EXPECT_EQ(port.ReadPort(Base), 0xFFFF);
    EXPECT_EQ(record.calls, 0);
}

class BoardPulledOutPartWay : public testing::TestWithParam<int> {};

TEST_P(BoardPulledOutPartWay, LeavesTheImageAsItWas) {
    reader::SimulatedCard card(reader::DemoCardMemory());
    BoardWithCard::Record record;
    record.failAt = GetParam();
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);
    test_support::NoWait noWait;
    // A filled image, so both clearing it and storing part of the card would show. The same call
    // below builds the expected copy.
    card::CardImage image = test_support::SampleReadImage(3);

    EXPECT_THROW(reader::ReadCard(port, noWait, Base, reader::DefaultDelayCount, image),
                 std::runtime_error);

    test_support::ExpectSameImage(image, test_support::SampleReadImage(3));
}

// The low numbers fail at the start of the read, 700 in the middle and 1536 near its end, as a
// whole read takes at most 1539 calls.
INSTANTIATE_TEST_SUITE_P(Calls, BoardPulledOutPartWay, testing::Values(1, 2, 3, 700, 1536));

TEST(SerialLinesPort, AfterAFailedWriteTheNextSetsTheLinesAgain) {
    reader::SimulatedCard card(Image{});
    BoardWithCard::Record record;
    ports::SerialLinesPort port(std::make_unique<BoardWithCard>(card, record), Base);
    port.WritePort(Base, 0);
    // Makes the very next call fail, whatever number of calls the first write took.
    record.failAt = record.calls + 1;
    EXPECT_THROW(port.WritePort(Base, 3), std::runtime_error);
    record.failAt = 0;

    // The failed write moved no line, so both are still asserted. Had the port remembered 3 as
    // done, it would skip this write as unchanged and the card's lines would stay low.
    port.WritePort(Base, 3);

    EXPECT_EQ(record.asserted & OutputLines, 0u);
}

} // namespace
