// An FTDI chip's synchronous bit-bang: the read cycle planned, sent as pin bytes and gone
// through again with what the chip read, against a chip that samples its pins before it sets
// them, as the real one does.
#include "reader/read_cycle.h"
#include "reader/read_progress.h"
#include "reader/simulated_card.h"

// The port layer's inside.
#include "bit_bang.h"

#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using Image = std::array<std::uint8_t, 64>;
using reader::PortOperation;

// D4 is DTR's pin, the card's RST; D2 RTS's, its CLK; the card's OUT drives D3, CTS's pin.
constexpr std::uint8_t ResetPin = 0x10;
constexpr std::uint8_t ClockPin = 0x04;
constexpr std::uint8_t OutputPin = 0x08;

// The chip with the card on its pins: each byte's answer is what the pins read before the byte
// set them.
class SyncBitBangChip {
public:
    explicit SyncBitBangChip(reader::SimulatedCard& card) : card_(card) {}

    std::vector<std::uint8_t> Clock(const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> answers;
        for (const std::uint8_t byte : bytes) {
            answers.push_back(Pins());
            outputs_ = byte & ports::BitBangOutputPins();
            card_.SetLines((outputs_ & ResetPin) != 0, (outputs_ & ClockPin) != 0);
            ++bytesClocked;
        }
        return answers;
    }

    int bytesClocked = 0;

private:
    // Unwired inputs float high.
    std::uint8_t Pins() const {
        const std::uint8_t inputs = static_cast<std::uint8_t>(~ports::BitBangOutputPins());
        const std::uint8_t output =
            card_.OutputLevel() ? 0xFF : static_cast<std::uint8_t>(~OutputPin);
        return static_cast<std::uint8_t>(outputs_ | (inputs & output));
    }

    reader::SimulatedCard& card_;
    std::uint8_t outputs_ = ports::DeassertedPins();
};

// A port that can only be driven in batches, so that a read one operation at a time fails.
class BatchOnlyPort : public reader::PortIo, public reader::BatchPortIo {
public:
    BatchOnlyPort(SyncBitBangChip& chip, std::uint16_t base) : chip_(chip), base_(base) {}

    void WritePort(std::uint16_t, std::uint16_t) override { ADD_FAILURE() << "written alone"; }
    std::uint16_t ReadPort(std::uint16_t) override {
        ADD_FAILURE() << "read alone";
        return 0xFFFF;
    }
    reader::BatchPortIo* batch() override { return this; }

    std::vector<std::uint16_t> Run(const std::vector<PortOperation>& cycle) override {
        ++batches;
        const ports::BitBangStream stream = ports::StreamFor(cycle, base_, pins_);
        pins_ = stream.endPins;
        return ports::AnswersFrom(stream, chip_.Clock(stream.bytes));
    }

    int batches = 0;

private:
    SyncBitBangChip& chip_;
    std::uint16_t base_;
    std::uint8_t pins_ = ports::DeassertedPins();
};

Image BytesOf(const card::CardImage& image) {
    Image bytes{};
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
    }
    return bytes;
}

Image RandomMemory(unsigned seed) {
    std::mt19937 random(seed);
    Image memory{};
    for (std::uint8_t& byte : memory) {
        byte = static_cast<std::uint8_t>(random());
    }
    return memory;
}

struct Read {
    card::CardImage image;
    std::int32_t credit = 0;
};

Read ThroughSimulatedPort(const Image& memory) {
    reader::SimulatedCard card(memory);
    reader::SimulatedPort port(card, 0x378);
    test_support::NoWait noWait;
    Read read;
    read.credit = reader::ReadCard(port, noWait, 0x378, reader::DefaultDelayCount, read.image);
    return read;
}

// The delay count: with a short one the lines are held for no byte beyond their own.
class BitBangRead : public ::testing::TestWithParam<std::int32_t> {};

// A sample taken a byte early or late would shift every bit of the image by one.
TEST_P(BitBangRead, GivesTheImageAndCreditOfAReadOneOperationAtATime) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        const Image memory = RandomMemory(seed);
        reader::SimulatedCard card(memory);
        SyncBitBangChip chip(card);
        BatchOnlyPort port(chip, 0x378);
        test_support::NoWait noWait;
        Read read;
        read.credit = reader::ReadCard(port, noWait, 0x378, GetParam(), read.image);

        const Read expected = ThroughSimulatedPort(memory);
        EXPECT_EQ(BytesOf(read.image), BytesOf(expected.image)) << seed;
        EXPECT_EQ(read.credit, expected.credit) << seed;
        EXPECT_EQ(port.batches, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(DelayCounts, BitBangRead, ::testing::Values(1, reader::DefaultDelayCount));

TEST(BitBangRead, AStoppedReadKeepsTheImage) {
    reader::SimulatedCard card(RandomMemory(4));
    SyncBitBangChip chip(card);
    BatchOnlyPort port(chip, 0x378);
    test_support::NoWait noWait;
    card::CardImage image;
    const Image before = BytesOf(image);
    reader::ReadProgress progress;
    progress.stop();
    EXPECT_FALSE(reader::ReadCard(port, noWait, 0x378, reader::DefaultDelayCount, image, progress));
    EXPECT_EQ(BytesOf(image), before);
}

// The longer the read cycle's waits, the longer the chip holds the lines, so that a slow card
// keeps up: the same card reads alike, in more bytes.
TEST(BitBangRead, TheDelayCountHoldsTheLinesLonger) {
    const Image memory = RandomMemory(5);
    int bytes[2] = {};
    for (const int k : {0, 1}) {
        reader::SimulatedCard card(memory);
        SyncBitBangChip chip(card);
        BatchOnlyPort port(chip, 0x378);
        test_support::NoWait noWait;
        card::CardImage image;
        reader::ReadCard(port, noWait, 0x378, reader::DefaultDelayCount * (1 + 3 * k), image);
        EXPECT_EQ(BytesOf(image), BytesOf(ThroughSimulatedPort(memory).image));
        bytes[k] = chip.bytesClocked;
    }
    EXPECT_GT(bytes[1], bytes[0] + 3 * reader::CardBits);
}

TEST(BitBangStream, AReadAtTheEndIsAnsweredByOneMoreByteThatChangesNothing) {
    const std::vector<PortOperation> cycle = {
        {PortOperation::Kind::Write, 0x378, 0x01, 0},
        {PortOperation::Kind::Read, 0x379, 0, 0},
    };
    const ports::BitBangStream stream = ports::StreamFor(cycle, 0x378, ports::DeassertedPins());
    ASSERT_EQ(stream.bytes.size(), 2u);
    EXPECT_EQ(stream.bytes[0], stream.bytes[1]);
    EXPECT_EQ(stream.bytes[0], ResetPin);
    EXPECT_EQ(stream.answerAt, (std::vector<std::optional<std::size_t>>{1}));
    EXPECT_EQ(stream.endPins, ResetPin);
}

TEST(BitBangStream, OtherRegistersAreNotThePins) {
    const std::vector<PortOperation> cycle = {
        {PortOperation::Kind::Write, 0x37A, 0x00, 0},
        {PortOperation::Kind::Read, 0x378, 0, 0},
        {PortOperation::Kind::Read, 0x379, 0, 0},
    };
    const ports::BitBangStream stream = ports::StreamFor(cycle, 0x378, ResetPin);
    // Only the status read needs a byte, which keeps the pins as they were.
    EXPECT_EQ(stream.bytes, (std::vector<std::uint8_t>{ResetPin}));
    // CTS's pin low: the card's output low, a bit 1, which sets status bit 7.
    const auto answers = ports::AnswersFrom(stream, {static_cast<std::uint8_t>(~OutputPin)});
    EXPECT_EQ(answers, (std::vector<std::uint16_t>{0xFFFF, 0xFF80}));
    EXPECT_THROW(ports::AnswersFrom(stream, {}), std::logic_error);
}

struct ChipCase {
    ports::UsbDevice device;
    const char* chip; // none: no bit-bang
};

class BitBangChips : public ::testing::TestWithParam<ChipCase> {};

TEST_P(BitBangChips, AreKnownByVendorProductAndRelease) {
    const auto chip = ports::BitBangChipOf(GetParam().device);
    if (GetParam().chip == nullptr) {
        EXPECT_FALSE(chip.has_value());
    } else {
        ASSERT_TRUE(chip.has_value());
        EXPECT_STREQ(chip->name, GetParam().chip);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BitBangChips,
    ::testing::Values(ChipCase{{0x0403, 0x6001, 0x0600, 1, 2}, "FT232R"},
                      ChipCase{{0x0403, 0x6015, 0x1000, 1, 2}, "FT231X"},
                      ChipCase{{0x0403, 0x6001, 0x0400, 1, 2}, nullptr},   // FT232BM
                      ChipCase{{0x0403, 0x6010, 0x0700, 1, 2}, nullptr},   // FT2232H
                      ChipCase{{0x1a86, 0x7523, 0x0264, 1, 2}, nullptr})); // CH340

} // namespace
