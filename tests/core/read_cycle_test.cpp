/*
 * Runs the read cycle against a simulated card and checks the port traffic, the stored image and
 * the credit. RecordingAdapter serves as port and timing at once, so a single log shows the order
 * of calls across both interfaces. A whole read samples 512 bits, fills 64 image entries counted
 * from 1 and returns the credit units held in bytes 9 to 13. The image changes as a whole or not
 * at all: a refused port, a failing operation or a stop asked through ReadProgress before the last
 * bit leaves it as it was. ClosedFormCredit works out the credit separately, to compare with the
 * result of the cycle.
 */
#include "reader/read_cycle.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"
#include "reader/credit_text.h"
#include "reader/read_progress.h"
#include "reader/simulated_card.h"

#include "support/failing_port.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Image = std::array<std::uint8_t, 64>;

// A simulated card whose output the port presents as the given image, with every port operation,
// wait and sleep recorded in order.
class RecordingAdapter : public reader::PortIo, public reader::Timing {
public:
    // The port presents the complement of the card's memory, so the memory is given the inverted
    // image and the two inversions cancel: 0xA5 is stored as 0x5A and read as 0xA5.
    explicit RecordingAdapter(const Image& presented = {}, std::uint16_t portBase = 0x378)
        : card_(Inverted(presented)), port_(card_, portBase) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        // Logged before the call is passed on, with the address in hex and the value in decimal: 3
        // written to 0x378 becomes "W 378 3".
        log_.push_back("W " + Hex(address) + " " + std::to_string(value));
        ++writes;
        port_.WritePort(address, value);
    }

    // The other status bits and the control register in the high byte must not matter.
    std::uint16_t ReadPort(std::uint16_t address) override {
        log_.push_back("R " + Hex(address));
        ++reads;
        // 0x4738 has bit 7 clear, so the card's bit comes through unchanged, while bits 3 to 5 and
        // some of the high byte are forced to 1.
        return static_cast<std::uint16_t>(port_.ReadPort(address) | 0x4738);
    }

    void Wait(std::int32_t n) override {
        log_.push_back("Wait " + std::to_string(n));
        // Counts the passes of a loop from 0 to n inclusive: 20000 adds 20001 and a negative n
        // adds none. The cast comes before the + 1, so the largest n cannot overflow.
        waitPasses += n < 0 ? 0 : static_cast<std::uint64_t>(n) + 1;
    }

    void Sleep(int milliseconds) override {
        log_.push_back("Sleep " + std::to_string(milliseconds));
        ++sleeps;
    }

    const std::vector<std::string>& log() const { return log_; }

    int writes = 0;
    int reads = 0;
    int sleeps = 0;
    std::uint64_t waitPasses = 0;

private:
    static std::string Hex(std::uint16_t value) {
        std::ostringstream out;
        out << std::hex << value;
        return out.str();
    }

    static Image Inverted(Image image) {
        for (auto& byte : image) {
            // The operand of ~ is promoted to int, so the cast is needed to cut the result back to
            // eight bits.
            byte = static_cast<std::uint8_t>(~byte);
        }
        return image;
    }

    // Must stay declared before port_: members are built in declaration order, and port_ is built
    // from card_.
    reader::SimulatedCard card_;
    reader::SimulatedPort port_;
    std::vector<std::string> log_;
};

// Takes the five counter bytes as places in base 8, highest first, each worth its number of zero
// bits. Zeros of 0, 1, 2, 3 and 4 give 1 * 512 + 2 * 64 + 3 * 8 + 4 = 668. A place can reach 8, so
// the largest result is 8 * 4681 = 37448.
std::int32_t ClosedFormCredit(const Image& bytes) {
    std::int32_t units = 0;
    for (int k = 8; k <= 12; ++k) {
        int zeros = 0;
        for (int bit = 0; bit < 8; ++bit) {
            zeros += (bytes[static_cast<std::size_t>(k)] & (0x80 >> bit)) ? 0 : 1;
        }
        units = units * 8 + zeros;
    }
    return units;
}

TEST(ReadCycle, DrivesThePortInTheOrderTheCardExpects) {
    RecordingAdapter adapter;
    card::CardImage image;
    reader::ReadCard(adapter, adapter, 0x378, 20000, image);

    const auto& log = adapter.log();
    // Four opening entries, four for each bit and two closing ones make 2054. ASSERT ends the test
    // on a mismatch, because the indexing below would run past a shorter log.
    ASSERT_EQ(log.size(), 4u + 512u * 4u + 2u);
    EXPECT_EQ(log[0], "W 378 0");
    EXPECT_EQ(log[1], "Wait 2000000");
    EXPECT_EQ(log[2], "W 378 3");
    EXPECT_EQ(log[3], "Wait 100000");
    for (std::size_t bit = 0; bit < 512; ++bit) {
        // Each bit is sampled before its clock pulse (2, then 0) moves the card on; with the pulse
        // first, the bit at the first address would be lost.
        const std::size_t at = 4 + bit * 4;
        EXPECT_EQ(log[at], "Wait 20000") << "bit " << bit + 1;
        EXPECT_EQ(log[at + 1], "R 379") << "bit " << bit + 1;
        EXPECT_EQ(log[at + 2], "W 378 2") << "bit " << bit + 1;
        EXPECT_EQ(log[at + 3], "W 378 0") << "bit " << bit + 1;
    }
    EXPECT_EQ(log[log.size() - 2], "W 378 0");
    EXPECT_EQ(log.back(), "Sleep 10");

    // Two opening writes, two for each of the 512 bits and one closing write.
    EXPECT_EQ(adapter.writes, 1027);
    EXPECT_EQ(adapter.reads, 512);
    // A wait of n counts n + 1 passes: 2000001 + 100001 + 512 * 20001.
    EXPECT_EQ(adapter.waitPasses, 12340514u);
    EXPECT_EQ(adapter.sleeps, 1);
}

TEST(ReadCycle, SecondPortUsesItsOwnRegisters) {
    RecordingAdapter adapter({}, 0x278);
    card::CardImage image;
    reader::ReadCard(adapter, adapter, 0x278, 20000, image);
    EXPECT_EQ(adapter.log()[0], "W 278 0");
    // Entry 5 is the first sample, after two writes and three waits; the status register sits one
    // above the base.
    EXPECT_EQ(adapter.log()[5], "R 279");
}

TEST(ReadCycle, StoresEveryByteAsReadWithItsTexts) {
    Image presented{};
    // 0xA5 has the same digits in both directions, but 0x5C and 0x01 do not, so a reversed bit
    // order would show. Index 0 here is entry 1 of the image, and the stored binary text carries a
    // leading space.
    presented[0] = 0xA5;
    presented[1] = 0x5C;
    presented[63] = 0x01;
    RecordingAdapter adapter(presented);
    card::CardImage image;
    reader::ReadCard(adapter, adapter, 0x378, 1, image);
    EXPECT_EQ(image.CardBytes[1], 0xA5);
    EXPECT_EQ(image.CardBinText[1], " 10100101");
    EXPECT_EQ(image.CardHexText[1], "A5");
    EXPECT_EQ(image.CardBinText[2], " 01011100");
    EXPECT_EQ(image.CardBytes[64], 0x01);
    EXPECT_EQ(image.CardBinText[64], " 00000001");
    EXPECT_EQ(image.CardHexText[33], "00");
}

struct CreditCase {
    const char* name;
    Image presented;
    std::int32_t units;
    const char* text;
};

Image Filled(std::uint8_t value) {
    Image image;
    image.fill(value);
    return image;
}

// Indexes 8 to 12 are the card's bytes 9 to 13; the other bytes keep their values.
Image WithCounter(Image image, std::array<std::uint8_t, 5> counter) {
    for (std::size_t k = 0; k < counter.size(); ++k) {
        image[8 + k] = counter[k];
    }
    return image;
}

class CreditEvaluation : public ::testing::TestWithParam<CreditCase> {};

TEST_P(CreditEvaluation, CountsTheZeroDigitsOfBytesNineToThirteen) {
    const CreditCase& c = GetParam();
    RecordingAdapter adapter(c.presented);
    card::CardImage image;
    const std::int32_t units = reader::ReadCard(adapter, adapter, 0x378, 0, image);
    EXPECT_EQ(units, c.units);
    EXPECT_EQ(units, ClosedFormCredit(c.presented));
    // One unit is worth 0.02, so 668 units read "13.36", while no credit is a plain "0".
    EXPECT_EQ(reader::CreditText(units, "."), c.text);
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(image.CardBytes[n], c.presented[static_cast<std::size_t>(n - 1)]) << n;
    }
}

// LowPlacesOnly has one zero in its fourth byte and eight in its fifth: 1 * 8 + 8 = 16. The two
// Outside rows repeat earlier counters with other bytes around them and must give the same credit.
INSTANTIATE_TEST_SUITE_P(
    Counters, CreditEvaluation,
    ::testing::Values(
        CreditCase{"AllSet", Filled(0xFF), 0, "0"},
        CreditCase{"AllClear", Filled(0x00), 37448, "748.96"},
        CreditCase{"Descending", WithCounter(Filled(0xFF), {0xFF, 0xFE, 0xFC, 0xF8, 0xF0}), 668,
                   "13.36"},
        CreditCase{"LowPlacesOnly", WithCounter(Filled(0xFF), {0xFF, 0xFF, 0xFF, 0xFE, 0x00}), 16,
                   "0.32"},
        CreditCase{"OutsideBytesClear", WithCounter(Filled(0x00), {0xFF, 0xFE, 0xFC, 0xF8, 0xF0}),
                   668, "13.36"},
        CreditCase{"OutsideBytesMixed", WithCounter(Filled(0x5A), {0xFF, 0xFF, 0xFF, 0xFE, 0x00}),
                   16, "0.32"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCycle, BytesOutsideTheCounterNeverChangeTheCredit) {
    // The fixed seed gives the same 20 images on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    const std::array<std::uint8_t, 5> counter{0xF0, 0x0F, 0xAA, 0x81, 0x7E};
    // The counter's zeros are 4, 4, 4, 6 and 2, which makes 18738 units.
    const std::int32_t expected = ClosedFormCredit(WithCounter(Filled(0), counter));
    for (int run = 0; run < 20; ++run) {
        Image presented;
        for (auto& byte : presented) {
            byte = static_cast<std::uint8_t>(random());
        }
        RecordingAdapter adapter(WithCounter(presented, counter));
        card::CardImage image;
        EXPECT_EQ(reader::ReadCard(adapter, adapter, 0x378, 0, image), expected);
    }
}

void ExpectSameImage(const card::CardImage& image, const card::CardImage& before) {
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(image.CardBytes[n], before.CardBytes[n]) << n;
        EXPECT_EQ(image.CardBinText[n], before.CardBinText[n]) << n;
        EXPECT_EQ(image.CardHexText[n], before.CardHexText[n]) << n;
    }
}

TEST(ReadCycle, RefusedPortFailsBeforeAnythingChanges) {
    ports::RefusedPort port;
    RecordingAdapter timing;
    card::CardImage image;
    // Gives the image some content, so that a read which cleared it first would be noticed.
    image.StoreReadByte(3, "00000011", 3);
    const card::CardImage before = image;
    try {
        reader::ReadCard(port, timing, 0x378, 20000, image);
        FAIL() << "the read cycle did not fail";
    } catch (const ports::PrivilegedInstruction& error) {
        EXPECT_STREQ(error.what(), "Privileged instruction");
    }
    // The cycle starts with a write, which throws before the first wait is reached.
    EXPECT_TRUE(timing.log().empty());
    ExpectSameImage(image, before);
}

class PortFailingPartWay : public ::testing::TestWithParam<int> {};

// An adapter pulled out mid-read must not leave a mix of two cards for a later Save to write.
TEST_P(PortFailingPartWay, LeavesTheWholeImageAsItWas) {
    // Timing goes straight to the adapter, past the failing port, so waits and sleeps do not use
    // up its operation count.
    RecordingAdapter adapter(Filled(0x00));
    test_support::FailingPort port(adapter, GetParam());
    card::CardImage image;
    for (int n = 1; n <= 64; ++n) {
        // Entry n holds n, while the card presents 0x00 throughout, so a single byte stored too
        // early would change the image.
        image.StoreReadByte(n, card::BinaryDigits(static_cast<std::uint8_t>(n)),
                            static_cast<std::uint8_t>(n));
    }
    const card::CardImage before = image;
    EXPECT_THROW(reader::ReadCard(port, adapter, 0x378, 0, image), std::runtime_error);
    // Nothing more is asked of the port once an operation has thrown.
    EXPECT_EQ(port.operations(), GetParam());
    ExpectSameImage(image, before);
}

// 1 fails the opening write and 200 falls among the bits. ReadCycleOperations fails the closing
// write, when all bits are already in, so the image may be stored only after that write has
// succeeded.
INSTANTIATE_TEST_SUITE_P(Operations, PortFailingPartWay,
                         ::testing::Values(1, 200, test_support::ReadCycleOperations));

TEST(ReadCycle, PortThatNeverFailsCommitsTheWholeImage) {
    RecordingAdapter adapter(Filled(0x00));
    // Puts the failure one operation past a whole read, where it is not reached.
    test_support::FailingPort port(adapter, test_support::ReadCycleOperations + 1);
    card::CardImage image;
    image.StoreReadByte(64, "11111111", 0xFF);
    reader::ReadCard(port, adapter, 0x378, 0, image);
    EXPECT_EQ(port.operations(), test_support::ReadCycleOperations);
    EXPECT_EQ(image.CardBytes[64], 0x00);
    EXPECT_EQ(image.CardBinText[64], " 00000000");
}

// Records how far the read says it has come at each sample, and asks it to stop while sampling
// bit stopAt (0: never).
class WatchedAdapter : public RecordingAdapter {
public:
    WatchedAdapter(reader::ReadProgress& progress, std::int32_t stopAt)
        : RecordingAdapter(Filled(0x00)), progress_(progress), stopAt_(stopAt) {}

    std::uint16_t ReadPort(std::uint16_t address) override {
        seen.push_back(progress_.bitsRead());
        // bitsRead() counts finished bits, so the bit being sampled is one higher: a stopAt of 70
        // asks for the stop at a count of 69. The sum is at least 1, so 0 matches no bit.
        if (progress_.bitsRead() + 1 == stopAt_) {
            progress_.stop();
        }
        return RecordingAdapter::ReadPort(address);
    }

    std::vector<std::int32_t> seen;

private:
    // Held by reference: the progress must outlive the adapter, so the tests declare it first.
    reader::ReadProgress& progress_;
    std::int32_t stopAt_;
};

TEST(ReadProgress, CountsEachBitAfterItIsReadAndGivesTheWholeReadsResult) {
    reader::ReadProgress progress;
    WatchedAdapter adapter(progress, 0);
    card::CardImage image;
    const std::optional<std::int32_t> units =
        reader::ReadCard(adapter, adapter, 0x378, 20000, image, progress);
    ASSERT_EQ(adapter.seen.size(), 512u);
    for (std::size_t bit = 0; bit < 512; ++bit) {
        // The count seen at a sample excludes the bit being sampled, so it runs from 0 to 511 and
        // reaches 512 only after the last bit.
        EXPECT_EQ(adapter.seen[bit], static_cast<std::int32_t>(bit));
    }
    EXPECT_EQ(progress.bitsRead(), 512);
    EXPECT_EQ(units, 37448);
    EXPECT_EQ(image.CardBytes[64], 0x00);
    EXPECT_EQ(adapter.writes, 1027);
}

// A stop lets the bit in hand finish, so bitsRead equals stopAt in each row.
struct StopCase {
    const char* name;
    std::int32_t stopAt; // the bit being read when the stop is asked; 0 before the read
    int bitsRead;
};

class StoppedRead : public ::testing::TestWithParam<StopCase> {};

// A window closed mid-read: the read ends at once, the card's lines go low as after a whole read
// and no part of the card reaches the image.
TEST_P(StoppedRead, EndsAfterTheBitBeingReadWithTheLinesLowAndTheImageUntouched) {
    reader::ReadProgress progress;
    WatchedAdapter adapter(progress, GetParam().stopAt);
    if (GetParam().stopAt == 0) {
        progress.stop();
    }
    card::CardImage image;
    image.StoreReadByte(1, "00000111", 7);
    const card::CardImage before = image;
    // nullopt keeps a stopped read apart from a whole read of an empty credit, which returns 0.
    EXPECT_EQ(reader::ReadCard(adapter, adapter, 0x378, 20000, image, progress), std::nullopt);
    EXPECT_EQ(adapter.reads, GetParam().bitsRead);
    EXPECT_EQ(progress.bitsRead(), GetParam().bitsRead);
    const auto& log = adapter.log();
    // The opening steps run even when the stop came before the read: with 0 bits the log still has
    // six entries. The bit in hand gets its full four entries, clock pulse included.
    ASSERT_EQ(log.size(), 4u + static_cast<std::size_t>(GetParam().bitsRead) * 4u + 2u);
    EXPECT_EQ(log[log.size() - 2], "W 378 0");
    EXPECT_EQ(log.back(), "Sleep 10");
    ExpectSameImage(image, before);
}

// Bit 70 lies in byte 9, the first of the counter, so a partial credit must not get out. 511
// leaves just one bit unread.
INSTANTIATE_TEST_SUITE_P(Points, StoppedRead,
                         ::testing::Values(StopCase{"BeforeTheFirstBit", 0, 0},
                                           StopCase{"AtTheFirstBit", 1, 1},
                                           StopCase{"InTheCounter", 70, 70},
                                           StopCase{"AtTheLastButOne", 511, 511}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked while the last bit is read, the read has nothing left to end: it is whole.
TEST(ReadProgress, AStopAskedAtTheLastBitLeavesTheWholeRead) {
    reader::ReadProgress progress;
    WatchedAdapter adapter(progress, 512);
    card::CardImage image;
    image.StoreReadByte(64, "11111111", 0xFF);
    EXPECT_EQ(reader::ReadCard(adapter, adapter, 0x378, 0, image, progress), 37448);
    EXPECT_EQ(image.CardBytes[64], 0x00);
}

TEST(ReadCycle, SimulatedCardsReadBackInvertedAsThePortPresentsThem) {
    std::mt19937 random(20261215);
    for (int run = 0; run < 50; ++run) {
        Image memory;
        for (auto& byte : memory) {
            byte = static_cast<std::uint8_t>(random());
        }
        reader::SimulatedCard card(memory);
        // Odd runs use 0x278 and even runs 0x378; the port and ReadCard must be given the same
        // base.
        reader::SimulatedPort port(card, run % 2 ? 0x278 : 0x378);
        test_support::NoWait timing;
        card::CardImage image;
        const std::int32_t units =
            reader::ReadCard(port, timing, run % 2 ? 0x278 : 0x378, 20000, image);
        Image read;
        for (int n = 1; n <= 64; ++n) {
            read[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
            ASSERT_EQ(image.CardBytes[n], static_cast<std::uint8_t>(~memory[n - 1]))
                << "run " << run << " entry " << n;
        }
        // The credit is worked out from the bytes as read, not from the memory: a zero that counts
        // here is a 1 in the card's memory.
        EXPECT_EQ(units, ClosedFormCredit(read));
    }
}

} // namespace
