#include "uart_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_board::LineFormat;
using test_board::Received;
using Bytes = std::vector<std::uint8_t>;
using Parity = LineFormat::Parity;

constexpr LineFormat Board{500000, 8, Parity::None, 1};

// A greeting and a samples answer's kind of bytes: every bit pattern that tells a shifted
// sample from a right one.
Bytes Traffic() {
    const std::string greeting = "orva-board protocol 1 firmware 1.0\n";
    Bytes bytes(greeting.begin(), greeting.end());
    for (std::uint8_t byte : {0x00, 0xFF, 0x55, 0xAA, 0x01, 0x80, 0x3F, 0x53}) {
        bytes.push_back(byte);
    }
    return bytes;
}

struct SameLine {
    const char* name;
    LineFormat sender;
    LineFormat receiver;
};

class ArrivesAsSent : public testing::TestWithParam<SameLine> {};

TEST_P(ArrivesAsSent, EveryByte) {
    EXPECT_EQ(Received(Traffic(), GetParam().sender, GetParam().receiver), Traffic());
}

// Within a UART's tolerance of a few percent, and a second stop bit, which a receiver of one
// takes for idle line.
INSTANTIATE_TEST_SUITE_P(
    UartLine, ArrivesAsSent,
    testing::Values(SameLine{"board", Board, Board},
                    SameLine{"slow_2pc", {490000, 8, Parity::None, 1}, Board},
                    SameLine{"fast_2pc", Board, {510000, 8, Parity::None, 1}},
                    SameLine{"two_stop_bits", {500000, 8, Parity::None, 2}, Board},
                    SameLine{"9600", {9600, 8, Parity::None, 1}, {9600, 8, Parity::None, 1}}),
    [](const testing::TestParamInfo<SameLine>& info) { return info.param.name; });

struct OtherLine {
    const char* name;
    LineFormat host;
    // A byte framed wrongly is kept, so that some framings still bring the bytes through.
    bool reachesBoard;
};

class OtherLineThan : public testing::TestWithParam<OtherLine> {};

TEST_P(OtherLineThan, BoardsBytesComeGarbled) {
    EXPECT_NE(Received(Traffic(), Board, GetParam().host), Traffic());
}

TEST_P(OtherLineThan, HostsBytesComeGarbledOrIntact) {
    const Bytes received = Received(Traffic(), GetParam().host, Board);
    if (GetParam().reachesBoard) {
        EXPECT_EQ(received, Traffic());
    } else {
        EXPECT_NE(received, Traffic());
    }
}

// A parity bit where the board expects its stop bit is a framing error, and the next start bit
// follows in time; the other way the receiver takes the board's next start bit for its stop bit.
INSTANTIATE_TEST_SUITE_P(
    UartLine, OtherLineThan,
    testing::Values(OtherLine{"9600", {9600, 8, Parity::None, 1}, false},
                    OtherLine{"115200", {115200, 8, Parity::None, 1}, false},
                    OtherLine{"460800", {460800, 8, Parity::None, 1}, false},
                    OtherLine{"1000000", {1000000, 8, Parity::None, 1}, false},
                    OtherLine{"seven_bits", {500000, 7, Parity::None, 1}, false},
                    OtherLine{"even_parity", {500000, 8, Parity::Even, 1}, true}),
    [](const testing::TestParamInfo<OtherLine>& info) { return info.param.name; });

// A receiver far slower than the sender sees a few long start bits, not one byte a byte.
TEST(UartLine, SlowReceiverTakesFewerBytes) {
    EXPECT_LT(Received(Traffic(), Board, {9600, 8, Parity::None, 1}).size(), Traffic().size() / 4);
}

TEST(UartLine, ParityBitTravelsWithTheByte) {
    const LineFormat even{500000, 7, Parity::Even, 1};
    // 7 data bits and even parity: 0x03's parity bit is 0, 0x01's 1, which an 8-bit receiver
    // takes for the top data bit.
    EXPECT_EQ(Received({0x03, 0x01}, even, Board), (Bytes{0x03, 0x81}));
}

TEST(UartLine, NothingSentNothingReceived) {
    EXPECT_TRUE(Received({}, Board, Board).empty());
}

} // namespace
