#include "com_port.h"

#include "board_port.h"
#include "serial_lines_port.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"

#include <algorithm>

namespace ports {

namespace {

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

    // A read returns what has come at once, else waits for the first byte up to the deadline.
    std::vector<std::uint8_t> Receive(Clock::time_point deadline) override {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return {};
        }
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant =
            static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(left.count(), 60000));
        std::vector<std::uint8_t> bytes(512);
        DWORD got = 0;
        if (!calls_.SetTimeouts(port_, timeouts) ||
            !calls_.Read(port_, bytes.data(), static_cast<DWORD>(bytes.size()), got)) {
            Fail("read");
        }
        bytes.resize(got);
        return bytes;
    }

    void DropInput() override { calls_.Purge(port_, PURGE_RXCLEAR | PURGE_RXABORT); }

    // DTR stays low here; a board reset by the driver's open greets unasked, asked or not.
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
        if (calls.SetState(port, raw)) {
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
