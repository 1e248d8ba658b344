// A COM port's modem lines through a double of Windows' COM calls, with a card wired to a 5 V
// board behind them.
#include "ports/port_error.h"
#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

// The port layer's inside.
#include "com_port.h"

#include "support/card_reads.h"
#include "support/card_samples.h"
#include "support/error_text.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Image = test_support::CardMemory;
using test_support::CardRead;
using test_support::ScrambledMemory;

constexpr std::uint16_t Base = 1; // a serial port's number of the program's own
const HANDLE OpenPort = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x5C));

DCB Settings(DWORD dtrControl, DWORD rtsControl) {
    DCB settings{};
    settings.DCBlength = sizeof(settings);
    settings.BaudRate = CBR_9600;
    settings.fDtrControl = dtrControl;
    settings.fRtsControl = rtsControl;
    return settings;
}

// Windows' COM calls on one board, its TTL lines low while asserted, wired to a card. Every call
// is logged; a call given an error fails with it, as Windows' own do.
class BoardCalls : public ports::CommCalls {
public:
    explicit BoardCalls(const Image& memory) : card_(memory) {}

    HANDLE Open(const std::wstring& path) override {
        log("open");
        openedPath = path;
        if (openError != ERROR_SUCCESS) {
            ::SetLastError(openError);
            return INVALID_HANDLE_VALUE;
        }
        ++openHandles;
        // Windows sets the lines that the settings leave to the program as they say.
        dtr = settings.fDtrControl != DTR_CONTROL_DISABLE;
        rts = settings.fRtsControl != RTS_CONTROL_DISABLE;
        wire();
        return OpenPort;
    }
    bool GetState(HANDLE port, DCB& state) override {
        if (!call("get-state", port)) {
            return false;
        }
        state = settings;
        return true;
    }
    bool SetState(HANDLE port, const DCB& state) override {
        if (!call("set-state", port)) {
            return false;
        }
        settings = state;
        setStates.push_back(state);
        return true;
    }
    bool Escape(HANDLE port, DWORD function) override {
        if (!call("escape", port)) {
            return false;
        }
        const bool handshake = function == SETDTR || function == CLRDTR
                                   ? settings.fDtrControl == DTR_CONTROL_HANDSHAKE
                                   : settings.fRtsControl >= RTS_CONTROL_HANDSHAKE;
        if (handshake) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        switch (function) {
        case SETDTR:
            dtr = true;
            break;
        case CLRDTR:
            dtr = false;
            break;
        case SETRTS:
            rts = true;
            break;
        case CLRRTS:
            rts = false;
            break;
        default:
            ADD_FAILURE() << "EscapeCommFunction " << function;
        }
        wire();
        return true;
    }
    bool ModemStatus(HANDLE port, DWORD& status) override {
        if (!call("modem-status", port)) {
            return false;
        }
        // CTS follows the card's output, asserted while it is low; DSR is high on such boards.
        status = MS_DSR_ON | (card_.OutputLevel() ? 0 : MS_CTS_ON);
        return true;
    }
    void Close(HANDLE port) override {
        log("close");
        EXPECT_EQ(port, OpenPort);
        --openHandles;
    }
    // The modem lines send and take no bytes.
    bool SetTimeouts(HANDLE, const COMMTIMEOUTS&) override { return Unasked("set-timeouts"); }
    bool Write(HANDLE, const std::uint8_t*, DWORD, DWORD&) override { return Unasked("write"); }
    bool Read(HANDLE, std::uint8_t*, DWORD, DWORD&) override { return Unasked("read"); }
    bool Purge(HANDLE, DWORD) override { return Unasked("purge"); }

    DCB settings = Settings(DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE);
    DWORD openError = ERROR_SUCCESS;
    // The call, by its number from 1, from which every line call fails with lineError.
    int failAt = 0;
    DWORD lineError = ERROR_BAD_COMMAND;
    std::string failStep; // the one call that fails, by its name, with lineError

    bool dtr = false;
    bool rts = false;
    int openHandles = 0;

    static bool Unasked(const char* call) {
        ADD_FAILURE() << call;
        ::SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    std::wstring openedPath;
    std::vector<std::string> calls;
    std::vector<DCB> setStates;

private:
    void log(const char* name) { calls.emplace_back(name); }
    bool call(const char* name, HANDLE port) {
        log(name);
        EXPECT_EQ(port, OpenPort);
        const bool failing =
            (failAt > 0 && static_cast<int>(calls.size()) >= failAt) || failStep == name;
        if (failing) {
            ::SetLastError(lineError);
        }
        return !failing;
    }
    void wire() { card_.SetLines(!dtr, !rts); }

    reader::SimulatedCard card_;
};

// Counts the system's calls that each port operation makes.
class CallCountingPort : public reader::PortIo {
public:
    CallCountingPort(reader::PortIo& port, const BoardCalls& board) : port_(port), board_(board) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        const std::size_t before = board_.calls.size();
        port_.WritePort(address, value);
        writeCalls.push_back(board_.calls.size() - before);
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        const std::size_t before = board_.calls.size();
        const std::uint16_t value = port_.ReadPort(address);
        readCalls.push_back(board_.calls.size() - before);
        return value;
    }
    std::vector<std::size_t> writeCalls;
    std::vector<std::size_t> readCalls;

private:
    reader::PortIo& port_;
    const BoardCalls& board_;
};

ports::Opening OpenOn(BoardCalls& board, const wchar_t* path = L"\\\\.\\COM3") {
    return ports::OpenComPort(path, Base, board);
}

class ComPortRead : public testing::TestWithParam<Image> {};

TEST_P(ComPortRead, GivesTheSameImageAndCreditAsAParallelPort) {
    reader::SimulatedCard onParallel(GetParam());
    reader::SimulatedPort parallel(onParallel, Base);
    const CardRead expected = test_support::ReadThrough(parallel, Base);

    BoardCalls board(GetParam());
    ports::Opening opening = OpenOn(board);
    ASSERT_EQ(opening.outcome, ports::OpenOutcome::Opened);
    board.calls.clear();
    CallCountingPort counted(*opening.port, board);
    const CardRead read = test_support::ReadThrough(counted, Base);

    test_support::ExpectSameImage(read.image, expected.image);
    EXPECT_EQ(read.credit, expected.credit);
    // A read of the status register is one GetCommModemStatus; a write is one
    // EscapeCommFunction for each line it moves, so two where both move (the cycle's first two
    // writes) and one for every clock edge.
    for (const std::size_t calls : counted.readCalls) {
        EXPECT_EQ(calls, 1u);
    }
    ASSERT_EQ(counted.writeCalls.size(), 1027u);
    EXPECT_EQ(counted.writeCalls[0], 2u);
    EXPECT_EQ(counted.writeCalls[1], 2u);
    for (std::size_t k = 2; k < counted.writeCalls.size(); ++k) {
        EXPECT_LE(counted.writeCalls[k], 1u) << "write " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, ComPortRead,
                         testing::Values(reader::DemoCardMemory(), ScrambledMemory(7), Image{}));

TEST(ComPort, OpensThePathItIsGivenAndClosesItOnceAtTheEnd) {
    BoardCalls board(reader::DemoCardMemory());
    {
        ports::Opening opening = OpenOn(board, L"\\\\.\\COM10");
        ASSERT_EQ(opening.outcome, ports::OpenOutcome::Opened);
        EXPECT_EQ(board.openHandles, 1);
    }
    EXPECT_EQ(board.openedPath, L"\\\\.\\COM10");
    EXPECT_EQ(board.openHandles, 0);
    EXPECT_EQ(board.calls.back(), "close");
}

struct PriorLines {
    const char* name;
    DWORD dtrControl;
    DWORD rtsControl;
    bool settingsForTheRead; // the read needs settings of its own, which are put back
};

class ComPortEnd : public testing::TestWithParam<PriorLines> {};

// Lines left to the program get back the level they had at the open; lines of a handshake go
// back to the driver with the port's own settings.
TEST_P(ComPortEnd, PutsThePortsSettingsAndLinesBack) {
    const PriorLines& c = GetParam();
    BoardCalls board(reader::DemoCardMemory());
    board.settings = Settings(c.dtrControl, c.rtsControl);
    const DCB prior = board.settings;
    {
        ports::Opening opening = OpenOn(board);
        ASSERT_EQ(opening.outcome, ports::OpenOutcome::Opened);
        const CardRead read = test_support::ReadThrough(*opening.port, Base);
        EXPECT_EQ(read.image.CardBytes[1], reader::DemoCardImage[0]);
    }
    ASSERT_EQ(board.setStates.size(), c.settingsForTheRead ? 2u : 0u);
    if (c.settingsForTheRead) {
        EXPECT_EQ(board.setStates.back().fDtrControl, c.dtrControl);
        EXPECT_EQ(board.setStates.back().fRtsControl, c.rtsControl);
        EXPECT_EQ(board.setStates.back().BaudRate, prior.BaudRate);
    }
    if (c.dtrControl != DTR_CONTROL_HANDSHAKE) {
        EXPECT_EQ(board.dtr, c.dtrControl == DTR_CONTROL_ENABLE) << "DTR";
    }
    if (c.rtsControl < RTS_CONTROL_HANDSHAKE) {
        EXPECT_EQ(board.rts, c.rtsControl == RTS_CONTROL_ENABLE) << "RTS";
    }
    EXPECT_EQ(board.openHandles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ComPortEnd,
    testing::Values(PriorLines{"BothAsserted", DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false},
                    PriorLines{"BothDeasserted", DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false},
                    PriorLines{"DtrOnly", DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, false},
                    PriorLines{"RtsHandshake", DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, true},
                    PriorLines{"RtsToggle", DTR_CONTROL_ENABLE, RTS_CONTROL_TOGGLE, true},
                    PriorLines{"DtrHandshake", DTR_CONTROL_HANDSHAKE, RTS_CONTROL_ENABLE, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpenFailure {
    const char* name;
    DWORD openError;
    const char* failStep;
    ports::OpenOutcome outcome;
};

class ComPortOpenFailure : public testing::TestWithParam<OpenFailure> {};

TEST_P(ComPortOpenFailure, IsTheStateForTheSystemsError) {
    const OpenFailure& c = GetParam();
    BoardCalls board(reader::DemoCardMemory());
    board.openError = c.openError;
    board.failStep = c.failStep;
    board.lineError = ERROR_GEN_FAILURE;

    ports::Opening opening = OpenOn(board);
    EXPECT_EQ(opening.outcome, c.outcome);
    EXPECT_EQ(board.openHandles, 0) << "a failed open leaves the port open";

    if (c.outcome == ports::OpenOutcome::Failed) {
        ASSERT_NE(opening.port, nullptr);
        const std::string error =
            test_support::ErrorTextOf([&] { test_support::ReadThrough(*opening.port, Base); });
        EXPECT_EQ(error.rfind("Serial port open failed: ", 0), 0u) << error;
        const std::string code = "(error " + std::to_string(ERROR_GEN_FAILURE) + ")";
        EXPECT_NE(error.find(code), std::string::npos) << error;
    } else {
        EXPECT_EQ(opening.port, nullptr);
    }
}

using Outcome = ports::OpenOutcome;

INSTANTIATE_TEST_SUITE_P(
    Errors, ComPortOpenFailure,
    testing::Values(OpenFailure{"InUse", ERROR_ACCESS_DENIED, "", Outcome::Busy},
                    OpenFailure{"Missing", ERROR_FILE_NOT_FOUND, "", Outcome::Unavailable},
                    OpenFailure{"OtherError", ERROR_GEN_FAILURE, "", Outcome::Failed},
                    // The settings, which must be put back, cannot be read.
                    OpenFailure{"NoSettings", ERROR_SUCCESS, "get-state", Outcome::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComPort, SettingsForTheReadThatWindowsRefusesAreAnErrorAndClose) {
    BoardCalls board(reader::DemoCardMemory());
    board.settings = Settings(DTR_CONTROL_HANDSHAKE, RTS_CONTROL_HANDSHAKE);
    board.failStep = "set-state";
    ports::Opening opening = OpenOn(board);
    EXPECT_EQ(opening.outcome, ports::OpenOutcome::Failed);
    EXPECT_EQ(board.openHandles, 0);
}

class ComPortPulledOut : public testing::TestWithParam<int> {};

// A board pulled out part way: the line calls fail from then on; the read says why and the
// image stays as it was.
TEST_P(ComPortPulledOut, EndsTheReadWithTheSystemsReasonAndLeavesTheImage) {
    BoardCalls board(reader::DemoCardMemory());
    ports::Opening opening = OpenOn(board);
    ASSERT_EQ(opening.outcome, ports::OpenOutcome::Opened);
    board.failAt = static_cast<int>(board.calls.size()) + GetParam();
    test_support::NoWait noWait;
    card::CardImage image = test_support::SampleReadImage(4);

    const std::string error = test_support::ErrorTextOf(
        [&] { reader::ReadCard(*opening.port, noWait, Base, reader::DefaultDelayCount, image); });

    EXPECT_EQ(error.rfind("Serial port ", 0), 0u) << error;
    EXPECT_NE(error.find("(error 22)"), std::string::npos) << error;
    test_support::ExpectSameImage(image, test_support::SampleReadImage(4));
}

// The first write's second line, the first status read, and one late in the card.
INSTANTIATE_TEST_SUITE_P(Calls, ComPortPulledOut, testing::Values(2, 5, 1200));

} // namespace
