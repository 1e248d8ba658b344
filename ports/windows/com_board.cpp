#include "com_port.h"

#include "board_port.h"
#include "serial_lines_port.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"

#include <algorithm>

namespace ports {

namespace {

// A write the driver has not taken in this long is one the board takes nothing of.
constexpr DWORD WriteLimitMs = 1000;

// Reads that end at the first pause after a byte, or with nothing once readLimitMs have gone.
// Not the documented "what has come, else the first byte" (both read fields MAXDWORD), which
// Wine's serial ports take as a wait for the whole limit. No limit: what has come at once.
COMMTIMEOUTS BoardTimeouts(DWORD readLimitMs) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = readLimitMs == 0 ? MAXDWORD : 1;
    timeouts.ReadTotalTimeoutConstant = readLimitMs;
    timeouts.WriteTotalTimeoutConstant = WriteLimitMs;
    return timeouts;
}

[[noreturn]] void Fail(const char* step) {
    throw PortFailed(SerialPortFailure(step, SystemReason(::GetLastError())),
                     {Cause::SerialPortFails});
}

class ComBoard : public BoardLink {
public:
    ComBoard(CommCalls& calls, HANDLE port, const DCB& found)
        : calls_(calls), port_(port), found_(found) {}
    ComBoard(const ComBoard&) = delete;
    ComBoard& operator=(const ComBoard&) = delete;
    ~ComBoard() override {
        calls_.SetState(port_, found_);
        calls_.Close(port_);
    }

    void Send(const std::vector<std::uint8_t>& bytes) override {
        DWORD written = 0;
        if (!calls_.Write(port_, bytes.data(), static_cast<DWORD>(bytes.size()), written)) {
            Fail("write");
        }
        if (written != bytes.size()) {
            throw PortFailed(SerialPortFailure("write", "the board takes nothing"),
                             {Cause::SerialPortFails});
        }
    }

    std::vector<std::uint8_t> Receive(Clock::time_point deadline) override {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return {};
        }
        const auto limit =
            static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000));
        std::vector<std::uint8_t> bytes(512);
        DWORD got = 0;
        if (!calls_.SetTimeouts(port_, BoardTimeouts(limit)) ||
            !calls_.Read(port_, bytes.data(), static_cast<DWORD>(bytes.size()), got)) {
            Fail("read");
        }
        bytes.resize(got);
        return bytes;
    }

    void DropInput() override { calls_.Purge(port_, PURGE_RXCLEAR | PURGE_RXABORT); }

    // Windows opens the port with the driver's settings, DTR raised by most, before ours can
    // keep it low: the open may have reset the board, and nothing tells. It is asked at once,
    // which a running board answers, and one just reset greets unasked in the time allowed.
    bool OpenMayHaveReset() const override { return false; }

private:
    CommCalls& calls_;
    HANDLE port_;
    DCB found_;
};

} // namespace

Opening OpenComBoard(const std::wstring& path, const std::string& name, std::uint16_t portBase,
                     CommCalls& calls) {
    const HANDLE port = calls.Open(path);
    if (port == INVALID_HANDLE_VALUE) {
        return OpeningAfterComError(::GetLastError());
    }
    DCB found{};
    found.DCBlength = sizeof(found);
    DCB raw{};
    if (calls.GetState(port, found)) {
        raw = found;
        raw.BaudRate = BoardBaudRate;
        raw.ByteSize = 8;
        raw.Parity = NOPARITY;
        raw.StopBits = ONESTOPBIT;
        raw.fBinary = TRUE;
        raw.fParity = FALSE;
        raw.fOutxCtsFlow = FALSE;
        raw.fOutxDsrFlow = FALSE;
        raw.fDsrSensitivity = FALSE;
        raw.fOutX = FALSE;
        raw.fInX = FALSE;
        raw.fNull = FALSE;
        raw.fAbortOnError = FALSE;
        raw.fDtrControl = DTR_CONTROL_DISABLE;
        raw.fRtsControl = RTS_CONTROL_DISABLE;
        if (calls.SetState(port, raw) && calls.SetTimeouts(port, BoardTimeouts(0))) {
            return {OpenOutcome::Opened,
                    std::make_unique<BoardPort>(std::make_unique<ComBoard>(calls, port, found),
                                                name, portBase)};
        }
    }
    const std::string reason = SystemReason(::GetLastError());
    calls.Close(port);
    return {OpenOutcome::Failed, std::make_unique<FailedPort>(SerialPortFailure("open", reason))};
}

} // namespace ports
