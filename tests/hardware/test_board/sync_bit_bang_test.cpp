/*
 * Checks SyncBitBang with two set-ups: a loopback, whose samples must repeat the written bytes one
 * place late, and a simulated card wired as on the adapter. ClockThrough plays a host that reads
 * while it writes and Fill one that never reads, so the tests reach both a flowing stream and full
 * buffers. Everything runs within the calls, without threads or USB.
 */
#include "sync_bit_bang.h"

#include "reader/simulated_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using test_board::SyncBitBang;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t ReceiveSize = 128;
// Twice ReceiveSize, so two full writes fill the transmit buffer exactly and a third stays in the
// receive buffer. The tests below count on this.
constexpr std::size_t TransmitSize = 256;
constexpr std::size_t PacketSize = 64;
// An FTDI chip starts each 64-byte packet to the host with two status bytes, which leaves 62 for
// samples.
constexpr std::size_t DataPerPacket = 62;

// Every pin an output that reads back what it drives: each sample is the byte before it.
struct Loopback {
    std::uint8_t pins = 0x00;
    std::size_t drives = 0;
    // With a mask of 0xff the input levels play no part. The lambda holds this, so a Loopback must
    // stay where it was made.
    SyncBitBang chip{ReceiveSize, TransmitSize, [] { return std::uint8_t{0x00}; },
                     [this](std::uint8_t levels) {
                         pins = levels;
                         ++drives;
                     }};
};

// Values wrap at 256: counting from 1, the byte at index 255 is 0 and the one at 256 is 1 again.
Bytes Counting(std::size_t count, std::uint8_t first = 1) {
    Bytes bytes(count);
    for (std::size_t k = 0; k < count; ++k) {
        bytes[k] = static_cast<std::uint8_t>(first + k);
    }
    return bytes;
}

// A host that writes a packet at a time while the chip has room for one and reads what comes
// back as it goes; gives the samples. Stops short if the chip takes nothing and gives nothing.
Bytes ClockThrough(SyncBitBang& chip, const Bytes& bytes) {
    Bytes samples;
    std::size_t sent = 0;
    // The limit on rounds turns a chip that is stuck into a failed expectation below instead of a
    // test that never ends.
    for (int round = 0; round < 10000 && (sent < bytes.size() || chip.Waiting() > 0); ++round) {
        const std::size_t packet = std::min(PacketSize, bytes.size() - sent);
        if (chip.ReceiveRoom() >= packet) {
            sent += chip.Receive(bytes.data() + sent, packet);
        }
        const Bytes got = chip.Take(DataPerPacket);
        samples.insert(samples.end(), got.begin(), got.end());
    }
    EXPECT_EQ(sent, bytes.size()) << "the chip stopped taking bytes";
    return samples;
}

// A host that writes whole buffers and reads nothing.
void Fill(SyncBitBang& chip, const Bytes& bytes) {
    // Moves on by a full buffer whatever the chip took. From empty buffers, 384 bytes leave 256
    // samples and 128 bytes waiting; with less room the rest is lost.
    for (std::size_t sent = 0; sent < bytes.size(); sent += ReceiveSize) {
        chip.Receive(bytes.data() + sent, std::min(ReceiveSize, bytes.size() - sent));
    }
}

// The adapter's wiring: the card's RST on D4 (DTR#), CLK on D2 (RTS#), its OUT on D3 (CTS#).
constexpr std::uint8_t Clk = 0x04;
constexpr std::uint8_t Out = 0x08;
constexpr std::uint8_t Rst = 0x10;
constexpr std::uint8_t AdapterOutputs = Rst | Clk;

// The card comes first so that a test can give it alone in braces, while the chip takes its
// default initializer. The lambdas hold this, so the object must not be moved.
struct CardOnPins {
    reader::SimulatedCard card;
    SyncBitBang chip{
        ReceiveSize, TransmitSize,
        // Pins that nothing drives float high.
        [this] { return static_cast<std::uint8_t>(card.OutputLevel() ? 0xff : ~Out); },
        [this](std::uint8_t levels) { card.SetLines((levels & Rst) != 0, (levels & Clk) != 0); }};
};

TEST(SyncBitBang, EachSampleShowsThePinsBeforeItsOwnByte) {
    std::array<std::uint8_t, 64> memory{};
    memory[0] = 0xa5;
    memory[1] = 0x3c;
    CardOnPins board{reader::SimulatedCard(memory)};
    board.chip.Start(AdapterOutputs, 0xff);
    // Reset to the first bit, then a clock pulse for each bit. The bytes also set CTS#, an
    // input, and clear the other pins that are not outputs: neither may reach the pins.
    Bytes bytes{Rst, Rst | Clk, Rst, 0};
    // Sixteen pulses read the first two bytes of the memory.
    for (int bit = 0; bit < 16; ++bit) {
        bytes.push_back(Clk);
        bytes.push_back(0);
    }
    bytes.push_back(0);
    for (std::uint8_t& byte : bytes) {
        byte |= Out;
    }
    const Bytes samples = ClockThrough(board.chip, bytes);

    ASSERT_EQ(samples.size(), bytes.size());
    EXPECT_EQ(samples[0] & AdapterOutputs, AdapterOutputs) << "the levels it started with";
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const int driven = bytes[k - 1] & AdapterOutputs;
        EXPECT_EQ(samples[k] & AdapterOutputs, driven) << "sample " << k;
        // Setting Out hides the card's own bit, so the rest can be compared whole. After a byte
        // that drives only Rst, the sample must be 0xeb | 0x10 = 0xfb: pins that are not outputs
        // stay high although the byte cleared them.
        EXPECT_EQ(samples[k] | Out, (0xff & ~AdapterOutputs) | driven) << "sample " << k;
    }
    // Bit k is out from the falling edge that ends pulse k-1 until the one that ends pulse k,
    // and so in the samples taken before each byte of pulse k.
    std::uint16_t read = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // The first four samples belong to the reset, then each bit has two: bit 0 has samples 4
        // and 5, bit 3 has 10 and 11.
        const std::size_t before = 4 + 2 * static_cast<std::size_t>(bit);
        EXPECT_EQ(samples[before] & Out, samples[before + 1] & Out) << "bit " << bit;
        read = static_cast<std::uint16_t>(read << 1 | ((samples[before + 1] & Out) != 0));
    }
    EXPECT_EQ(read, 0xa53c);
}

TEST(SyncBitBang, AFullTransmitBufferHoldsTheHostsBytesBackAndDropsNoSample) {
    Loopback board;
    board.chip.Start(0xff, 0x00);
    // Three writes of 128: the first two become 256 samples, and the third finds no room and
    // waits.
    const Bytes bytes = Counting(TransmitSize + ReceiveSize);
    EXPECT_EQ(board.chip.Receive(bytes.data(), ReceiveSize), ReceiveSize);
    EXPECT_EQ(board.chip.Receive(bytes.data() + ReceiveSize, ReceiveSize), ReceiveSize);
    EXPECT_EQ(board.chip.Receive(bytes.data() + TransmitSize, ReceiveSize), ReceiveSize);
    EXPECT_EQ(board.chip.Waiting(), TransmitSize);
    EXPECT_EQ(board.chip.ReceiveRoom(), 0u);
    EXPECT_EQ(board.chip.Receive(bytes.data(), 1), 0u) << "took a byte with both buffers full";
    // One drive from Start and one for each byte clocked, 257 in all.
    EXPECT_EQ(board.drives, 1 + TransmitSize) << "a byte still waiting moved the pins";

    const Bytes first = board.chip.Take(DataPerPacket);
    EXPECT_EQ(board.chip.Waiting(), TransmitSize) << "the waiting bytes took the room";
    // The 62 samples taken let 62 waiting bytes through, which fills the transmit buffer again and
    // frees as much of the receive buffer.
    EXPECT_EQ(board.chip.ReceiveRoom(), DataPerPacket);
    Bytes samples = first;
    while (board.chip.Waiting() > 0) {
        const Bytes got = board.chip.Take(DataPerPacket);
        samples.insert(samples.end(), got.begin(), got.end());
    }
    // The first sample is the level Start set; the last byte has none after it to show it.
    Bytes expected{0x00};
    expected.insert(expected.end(), bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(samples, expected);
}

TEST(SyncBitBang, PurgesEmptyTheirOwnBufferAlone) {
    Loopback board;
    board.chip.Start(0xff, 0x00);
    const Bytes bytes = Counting(TransmitSize + ReceiveSize);
    Fill(board.chip, bytes);

    board.chip.PurgeTransmit();
    EXPECT_EQ(board.chip.Waiting(), ReceiveSize) << "the bytes held back did not follow";
    EXPECT_EQ(board.chip.ReceiveRoom(), ReceiveSize);
    // The first byte held back was number 256, so its sample shows the pins as byte 255 left them.
    EXPECT_EQ(board.chip.Take(1), Bytes{bytes[TransmitSize - 1]});

    Fill(board.chip, bytes);
    const std::size_t drives = board.drives;
    // The pins as the last clocked byte left them; the next sample must still show this after the
    // purge.
    const std::uint8_t last = board.pins;
    board.chip.PurgeReceive();
    EXPECT_EQ(board.chip.ReceiveRoom(), ReceiveSize);
    EXPECT_EQ(board.chip.Waiting(), TransmitSize);
    EXPECT_EQ(board.drives, drives);
    board.chip.Take(TransmitSize);
    const std::uint8_t next = 0x42;
    board.chip.Receive(&next, 1);
    EXPECT_EQ(board.chip.Take(DataPerPacket), Bytes{last}) << "a purged byte moved the pins";
    EXPECT_EQ(board.pins, next);
}

TEST(SyncBitBang, OutsideTheModeBytesAreDroppedAndSamplesLeftWait) {
    Loopback board;
    const Bytes bytes = Counting(TransmitSize + ReceiveSize);
    EXPECT_EQ(board.chip.Receive(bytes.data(), ReceiveSize), ReceiveSize);
    EXPECT_EQ(board.chip.Waiting(), 0u);
    EXPECT_EQ(board.drives, 0u);

    board.chip.Start(0xff, 0x00);
    Fill(board.chip, bytes);
    board.chip.Stop();
    EXPECT_EQ(board.chip.ReceiveRoom(), ReceiveSize);
    EXPECT_EQ(board.chip.Receive(bytes.data(), ReceiveSize), ReceiveSize);
    EXPECT_EQ(board.chip.Waiting(), TransmitSize);
    EXPECT_EQ(board.drives, 1 + TransmitSize);

    // Starting with the present levels leaves the pins as they are, yet it counts as one more
    // drive.
    board.chip.Start(0xff, board.pins);
    EXPECT_EQ(board.chip.Waiting(), TransmitSize) << "the samples of the last mode went";
    EXPECT_EQ(board.chip.ReceiveRoom(), ReceiveSize) << "the bytes of the last mode stayed";
    EXPECT_EQ(board.drives, 2 + TransmitSize);
}

struct FailCase {
    std::size_t failAfter;
    std::size_t bytes;
};

// GoogleTest finds this by its name and parameter type, and uses it to show the case when a test
// fails.
void PrintTo(const FailCase& fail, std::ostream* out) {
    *out << "fail after " << fail.failAfter << " of " << fail.bytes << " bytes";
}

class SyncBitBangFailing : public testing::TestWithParam<FailCase> {};

TEST_P(SyncBitBangFailing, SamplesStopAfterTheirCountAndTheBytesStillGo) {
    const FailCase fail = GetParam();
    Loopback board;
    board.chip.FailAfter(fail.failAfter);
    board.chip.Start(0xff, 0x00);
    const Bytes bytes = Counting(fail.bytes);
    const Bytes samples = ClockThrough(board.chip, bytes);

    Bytes expected{0x00};
    expected.insert(expected.end(), bytes.begin(), bytes.end() - 1);
    // Cuts the list to the samples due before the fault: none for 0, all of them when the count
    // reaches the number of bytes.
    expected.resize(std::min(fail.failAfter, fail.bytes));
    EXPECT_EQ(samples, expected);
    EXPECT_EQ(board.pins, bytes.back()) << "the bytes after the fault no longer drive the pins";
}

// No sample at all, only the starting level, one packet's worth with a byte left over, a stop
// beyond the 256 bytes of the transmit buffer, and a count that is never exceeded.
INSTANTIATE_TEST_SUITE_P(Counts, SyncBitBangFailing,
                         testing::Values(FailCase{0, 100}, FailCase{1, 100}, FailCase{62, 63},
                                         FailCase{300, 700}, FailCase{700, 700}));

TEST(SyncBitBang, EachBitModeRequestCountsTheFaultsBytesAfresh) {
    Loopback board;
    board.chip.FailAfter(10);
    board.chip.Start(0xff, 0x00);
    EXPECT_EQ(ClockThrough(board.chip, Counting(40)).size(), 10u);
    board.chip.Stop();
    board.chip.Start(0xff, 0x7f);
    // The second run starts from level 0x7f and writes 0x80 onwards, so its ten samples are 0x7f
    // to 0x88.
    EXPECT_EQ(ClockThrough(board.chip, Counting(40, 0x80)), Counting(10, 0x7f))
        << "the fault outlasted a new bit-mode request";
}

} // namespace
