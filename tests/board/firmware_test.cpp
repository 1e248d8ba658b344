// The board's firmware in the simulated ATmega328P, spoken to with hand-made requests.
#include "board_frames.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using board_sim::SimulatedBoard;
using board_test::Bytes;
using board_test::Firmware;
using board_test::Greeting;
using board_test::PlanRequest;
using board_test::ReadBytes;
using board_test::ReadLine;
using board_test::SamplesAnswer;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A byte's time on the line in simavr's UART, which counts a parity bit whether there is one or
// not: 11 bits at 500000 baud.
constexpr double ByteUs = 22.0;

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A board with the varied card, past its greeting.
class Board : public ::testing::Test {
protected:
    Board() : board_(Firmware(), board_test::VariedCard()) {}
    void SetUp() override { ASSERT_EQ(ReadLine(board_), Text(Greeting(1))); }

    // The answer to a plan, with its figures.
    Bytes Answer(const Bytes& plan, std::size_t answerBytes, board_sim::PlanFigures& figures) {
        board_.Write(PlanRequest(plan));
        const Bytes answer = ReadBytes(board_, answerBytes);
        const auto all = board_.TakeFigures();
        EXPECT_EQ(all.size(), 1u);
        if (!all.empty()) {
            figures = all.front();
        }
        return answer;
    }
    // Nothing more has come once the board has run for a while.
    void ExpectQuiet() {
        board_.WaitAfterInput(milliseconds(20));
        EXPECT_EQ(Text(board_.Read(milliseconds(0))), "");
    }

    SimulatedBoard board_;
};

TEST(BoardGreeting, ComesAfterEachResetAndForEachQuestionMark) {
    SimulatedBoard board(Firmware(), board_test::VariedCard());
    EXPECT_EQ(ReadLine(board), Text(Greeting(1)));
    board.Write({'?'});
    EXPECT_EQ(ReadLine(board), Text(Greeting(1)));
    board.Reset();
    EXPECT_EQ(ReadLine(board), Text(Greeting(1)));
    board.Write({'?', '?'});
    EXPECT_EQ(Text(ReadBytes(board, 2 * Greeting(1).size())),
              Text(Greeting(1)) + Text(Greeting(1)));
}

TEST(BoardGreeting, TheTestBuildGivesItsOwnProtocolNumber) {
    SimulatedBoard board(board_test::FirmwareOfProtocol2(), board_test::VariedCard());
    EXPECT_EQ(ReadLine(board), Text(Greeting(2)));
    board.Write({'?'});
    EXPECT_EQ(ReadLine(board), Text(Greeting(2)));
}

struct CardCase {
    const char* name;
    std::array<std::uint8_t, 64> card;
};

void PrintTo(const CardCase& c, std::ostream* out) {
    *out << c.name;
}

std::array<std::uint8_t, 64> Filled(std::uint8_t byte) {
    std::array<std::uint8_t, 64> card{};
    card.fill(byte);
    return card;
}

class BoardRead : public ::testing::TestWithParam<CardCase> {};

// The plan as the program makes it gives the card's bits, again on a second read, in the
// board's time within the program's 100 ms, with the lines held and the samples waited for.
TEST_P(BoardRead, GivesTheCardsBitsOnEachRead) {
    const auto& card = GetParam().card;
    SimulatedBoard board(Firmware(), card);
    ASSERT_EQ(ReadLine(board), Text(Greeting(1)));
    for (int read = 0; read < 2; ++read) {
        board.Write(PlanRequest(board_test::ReadPlan()));
        EXPECT_EQ(ReadBytes(board, 69), board_test::ReadAnswer(card)) << "read " << read;
    }
    const auto figures = board.TakeFigures();
    ASSERT_EQ(figures.size(), 2u);
    for (const auto& plan : figures) {
        EXPECT_LE(plan.microseconds, 100000);
        EXPECT_EQ(plan.bytesIn, 22u);
        EXPECT_EQ(plan.bytesOut, 69u);
        ASSERT_TRUE(plan.shortestLevelUs && plan.shortestSampleDelayUs);
        EXPECT_GE(*plan.shortestLevelUs, 2.0);
        EXPECT_GE(*plan.shortestSampleDelayUs, 10.0);
    }
    std::cout << "read plan on the board: " << figures[0].microseconds << " us, "
              << figures[0].bytesIn << " bytes in, " << figures[0].bytesOut
              << " bytes out, shortest level " << *figures[0].shortestLevelUs
              << " us, shortest wait before a sample " << *figures[0].shortestSampleDelayUs
              << " us\n";
}

INSTANTIATE_TEST_SUITE_P(Cards, BoardRead,
                         ::testing::Values(CardCase{"Varied", board_test::VariedCard()},
                                           CardCase{"AllZero", Filled(0x00)},
                                           CardCase{"AllOne", Filled(0xFF)},
                                           CardCase{"Alternating", Filled(0xA5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Board, KeepsEachLevelOfTheLinesTwoMicrosecondsAtLeast) {
    // Lines operations back to back, and with waits too short to hold the lines by themselves.
    const Bytes plan = {0x06, 0x40, 0x0A, 0x01, 0x02, 0x03, 0x00,
                        0x02, 0x05, 0x01, 0x01, 0x05, 0x00, 0x00};
    board_sim::PlanFigures figures;
    EXPECT_EQ(Answer(plan, 5, figures), SamplesAnswer(0, {}));
    ASSERT_TRUE(figures.shortestLevelUs);
    EXPECT_GE(*figures.shortestLevelUs, 2.0);
}

struct WaitCase {
    const char* name;
    std::uint32_t us;
    Bytes number;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class BoardWait : public Board, public ::testing::WithParamInterface<WaitCase> {};

// A wait holds the lines at least as long as asked, and not much longer: also one past a turn
// of the 16-bit timer (4096 us) and one of several turns.
TEST_P(BoardWait, HoldsTheLinesAtLeastAsLongAsAsked) {
    Bytes plan = {0x02, 0x05};
    plan.insert(plan.end(), GetParam().number.begin(), GetParam().number.end());
    plan.push_back(0x00);
    board_sim::PlanFigures figures;
    EXPECT_EQ(Answer(plan, 5, figures), SamplesAnswer(0, {}));
    ASSERT_TRUE(figures.shortestLevelUs);
    EXPECT_GE(*figures.shortestLevelUs, GetParam().us);
    EXPECT_LE(*figures.shortestLevelUs, GetParam().us + 20.0);
}

INSTANTIATE_TEST_SUITE_P(Waits, BoardWait,
                         ::testing::Values(WaitCase{"Two", 2, {0x02}}, WaitCase{"Seven", 7, {0x07}},
                                           WaitCase{"OneTwoEight", 128, {0x80, 0x01}},
                                           WaitCase{"JustUnderATurn", 4095, {0xFF, 0x1F}},
                                           WaitCase{"JustOverATurn", 4097, {0x81, 0x20}},
                                           WaitCase{"SeveralTurns", 70000, {0xF0, 0xA2, 0x04}}),
                         [](const auto& info) { return std::string(info.param.name); });

class BoardSampleWait : public Board, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(BoardSampleWait, SamplesNoSoonerThanTheWaitAfterTheLastLinesChange) {
    const Bytes plan = {0x02, 0x00, 0x05, GetParam(), 0x04};
    board_sim::PlanFigures figures;
    const Bytes answer = Answer(plan, 6, figures);
    ASSERT_EQ(answer.size(), 6u);
    ASSERT_TRUE(figures.shortestSampleDelayUs);
    EXPECT_GE(*figures.shortestSampleDelayUs, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Waits, BoardSampleWait, ::testing::Values(3, 10, 100),
                         [](const auto& info) { return "Us" + std::to_string(info.param); });

// The card's OUT lags its clock as a real card's does: a sample right after the falling edge
// reads the bit before, which is why the program's plan waits before each sample.
TEST(BoardCard, ASampleRightAfterTheClockReadsTheBitBefore) {
    std::array<std::uint8_t, 64> card{};
    card[0] = 0x80; // bit 1 is a 1 digit (OUT low), bit 2 a 0 digit (OUT high)
    SimulatedBoard board(Firmware(), card);
    ASSERT_EQ(ReadLine(board), Text(Greeting(1)));
    // Address 0, then one clock, then a sample at once and another after 10 us.
    board.Write(PlanRequest({0x00, 0x03, 0x05, 0x32, 0x02, 0x00, 0x04, 0x05, 0x0A, 0x04}));
    EXPECT_EQ(ReadBytes(board, 6), SamplesAnswer(2, {0x40}));
    const auto figures = board.TakeFigures();
    ASSERT_EQ(figures.size(), 1u);
    ASSERT_TRUE(figures[0].shortestSampleDelayUs);
    EXPECT_LT(*figures[0].shortestSampleDelayUs, 3.0);
}

struct AnswerCase {
    const char* name;
    Bytes request;
    Bytes answer;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

Bytes Repeated(std::size_t count, std::uint8_t byte) {
    return Bytes(count, byte);
}

Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes WrongChecksum(Bytes request) {
    request.back() ^= 0x01;
    return request;
}

const Bytes Error1 = {'E', 1};
const Bytes Error2 = {'E', 2};
const Bytes Error3 = {'E', 3};
const Bytes Error4 = {'E', 4};
const Bytes Error6 = {'E', 6};

class BoardAnswer : public Board, public ::testing::WithParamInterface<AnswerCase> {};

// Each request gets its one answer, and the board takes the next request as usual afterwards.
TEST_P(BoardAnswer, AnswersOnceAndThenTakesTheNextRequest) {
    board_.Write(GetParam().request);
    EXPECT_EQ(ReadBytes(board_, GetParam().answer.size()), GetParam().answer);
    board_.Write({'?'}, milliseconds(20));
    EXPECT_EQ(ReadLine(board_), Text(Greeting(1)));
    ExpectQuiet();
}

// At power-up the card's address is 0, whose bit is a 0 digit: OUT is high, every sample 1.
INSTANTIATE_TEST_SUITE_P(
    Requests, BoardAnswer,
    ::testing::Values(
        AnswerCase{"WrongChecksum", WrongChecksum(PlanRequest({0x04})), Error1},
        AnswerCase{"LengthZero", PlanRequest(0, {}), Error2},
        AnswerCase{"Length257", PlanRequest(Repeated(257, 0x04)), Error2},
        AnswerCase{"UnknownOperation", PlanRequest({0x04, 0x07}), Error3},
        AnswerCase{"WaitWithoutNumber", PlanRequest({0x05}), Error3},
        AnswerCase{"NumberCutOff", PlanRequest({0x05, 0x80}), Error3},
        AnswerCase{"NumberOfFiveBytes", PlanRequest({0x05, 0x80, 0x80, 0x80, 0x80, 0x00}), Error3},
        AnswerCase{"RepeatNoTimes", PlanRequest({0x06, 0x00, 0x01, 0x04}), Error3},
        AnswerCase{"RepeatNoBytes", PlanRequest({0x06, 0x02, 0x00}), Error3},
        AnswerCase{"Repeat33Bytes", PlanRequest(Joined({0x06, 0x02, 0x21}, Repeated(33, 0x04))),
                   Error3},
        AnswerCase{"RepeatPastTheEnd", PlanRequest({0x06, 0x02, 0x03, 0x04, 0x04}), Error3},
        AnswerCase{"RepeatInsideRepeat", PlanRequest({0x06, 0x02, 0x04, 0x06, 0x02, 0x01, 0x04}),
                   Error3},
        AnswerCase{"RepeatCuttingAWait", PlanRequest({0x06, 0x02, 0x01, 0x05, 0x0A}), Error3},
        AnswerCase{"RepeatWithoutBytes", PlanRequest({0x06, 0x02}), Error3},
        AnswerCase{"Samples1025InARepeat", PlanRequest({0x06, 0x81, 0x08, 0x01, 0x04}), Error4},
        AnswerCase{"Samples1025InAll", PlanRequest({0x06, 0x80, 0x08, 0x01, 0x04, 0x04}), Error4},
        AnswerCase{"RepeatOfTheLongestCount",
                   PlanRequest({0x06, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x04}), Error4},
        AnswerCase{"NoRequest", {'X'}, Error6},
        AnswerCase{"OneSample", PlanRequest({0x04}), SamplesAnswer(1, {0x80})},
        AnswerCase{"Samples1024", PlanRequest({0x06, 0x80, 0x08, 0x01, 0x04}),
                   SamplesAnswer(1024, Repeated(128, 0xFF))},
        AnswerCase{"Repeat32Bytes", PlanRequest(Joined({0x06, 0x01, 0x20}, Repeated(32, 0x04))),
                   SamplesAnswer(32, Repeated(4, 0xFF))},
        AnswerCase{"NumberOfFourBytes", PlanRequest({0x05, 0x80, 0x80, 0x80, 0x00}),
                   SamplesAnswer(0, {})},
        AnswerCase{"Length256", PlanRequest(Joined(Repeated(254, 0x00), {0x05, 0x00})),
                   SamplesAnswer(0, {})}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    Bytes sent;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class BoardStop : public Board, public ::testing::WithParamInterface<StopCase> {};

// A request that stops for 100 ms is answered with error 5 then, and not before: the
// figures time the request from its first byte to the answer's last, both on the line.
TEST_P(BoardStop, AnswersError5After100Ms) {
    board_.Write(GetParam().sent);
    EXPECT_EQ(ReadBytes(board_, 2), (Bytes{'E', 5}));
    const auto figures = board_.TakeFigures();
    ASSERT_EQ(figures.size(), 1u);
    const double onTheLine = static_cast<double>(GetParam().sent.size() + 2) * ByteUs;
    EXPECT_GE(figures[0].microseconds - onTheLine, 100000.0);
    EXPECT_LE(figures[0].microseconds - onTheLine, 100500.0);
    board_.Write({'?'});
    EXPECT_EQ(ReadLine(board_), Text(Greeting(1)));
    ExpectQuiet();
}

Bytes Front(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

const Bytes ReadRequest = PlanRequest(board_test::ReadPlan());

INSTANTIATE_TEST_SUITE_P(Places, BoardStop,
                         ::testing::Values(StopCase{"AfterP", Front(ReadRequest, 1)},
                                           StopCase{"InTheLength", Front(ReadRequest, 2)},
                                           StopCase{"InThePlan", Front(ReadRequest, 10)},
                                           StopCase{"InTheChecksum", Front(ReadRequest, 21)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Board, TakesARequestWithGapsShorterThan100Ms) {
    for (std::size_t at = 0; at < ReadRequest.size(); at += 7) {
        const auto end =
            ReadRequest.begin() + static_cast<std::ptrdiff_t>(std::min(at + 7, ReadRequest.size()));
        board_.Write(Bytes(ReadRequest.begin() + static_cast<std::ptrdiff_t>(at), end),
                     at == 0 ? microseconds(0) : milliseconds(99));
    }
    EXPECT_EQ(ReadBytes(board_, 69), board_test::ReadAnswer(board_test::VariedCard()));
}

// After a byte that is no request the board drops what comes until 10 ms pass without a byte.
TEST_F(Board, DropsWhatFollowsNoRequestUntil10MsOfQuiet) {
    board_.Write({'X'});
    board_.Write({'Y'}, milliseconds(8));
    board_.Write({'?'}, milliseconds(8));
    EXPECT_EQ(ReadBytes(board_, 2), Error6);
    board_.Write({'?'}, milliseconds(11));
    EXPECT_EQ(ReadLine(board_), Text(Greeting(1)));
    ExpectQuiet();
}

} // namespace
