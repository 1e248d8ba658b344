#include "com_port.h"

#include "modem_lines.h"
#include "ports/port_error.h"
#include "ports/stand_in_ports.h"
#include "serial_lines_port.h"

#include <stdexcept>

namespace ports {

namespace {

// An output line and the EscapeCommFunction calls that assert and deassert it.
struct ComLine {
    ModemLine line;
    DWORD set;
    DWORD clear;
};

constexpr ComLine ComOutputs[] = {{Dtr, SETDTR, CLRDTR}, {Rts, SETRTS, CLRRTS}};

// The driver drives a line of a handshake itself and refuses the program's calls on it.
bool DriverDrives(const DCB& settings, ModemLine line) {
    return line == Dtr ? settings.fDtrControl == DTR_CONTROL_HANDSHAKE
                       : settings.fRtsControl == RTS_CONTROL_HANDSHAKE ||
                             settings.fRtsControl == RTS_CONTROL_TOGGLE;
}

// A line's level under settings that leave it to the program: Windows sets it so at the open.
bool AssertedUnder(const DCB& settings, ModemLine line) {
    return line == Dtr ? settings.fDtrControl == DTR_CONTROL_ENABLE
                       : settings.fRtsControl == RTS_CONTROL_ENABLE;
}

// The settings for the read: a handshake's lines are handed to the program, asserted as the
// driver would hold them for a ready port.
DCB ForTheProgram(DCB settings) {
    if (DriverDrives(settings, Dtr)) {
        settings.fDtrControl = DTR_CONTROL_ENABLE;
    }
    if (DriverDrives(settings, Rts)) {
        settings.fRtsControl = RTS_CONTROL_ENABLE;
    }
    return settings;
}

[[noreturn]] void FailLines(const char* step) {
    throw PortFailed(SerialPortFailure(step, SystemReason(::GetLastError())),
                     {Cause::SerialPortFails});
}

class ComModemLines : public ModemLines {
public:
    ComModemLines(CommCalls& calls, HANDLE port, const DCB& found, bool changed)
        : calls_(calls), port_(port), found_(found), changed_(changed) {}
    ComModemLines(const ComModemLines&) = delete;
    ComModemLines& operator=(const ComModemLines&) = delete;
    // The port's own settings first, which give a handshake's lines back to its driver; then
    // the levels the program's lines had at the open.
    ~ComModemLines() override {
        if (changed_) {
            calls_.SetState(port_, found_);
        }
        for (const ComLine& wire : ComOutputs) {
            if (!DriverDrives(found_, wire.line)) {
                calls_.Escape(port_, AssertedUnder(found_, wire.line) ? wire.set : wire.clear);
            }
        }
        calls_.Close(port_);
    }

    void Assert(unsigned lines) override { move(lines, true); }
    void Deassert(unsigned lines) override { move(lines, false); }
    unsigned AssertedInputs() override {
        DWORD status = 0;
        if (!calls_.ModemStatus(port_, status)) {
            FailLines("read");
        }
        return (status & MS_CTS_ON) != 0 ? Cts : 0u;
    }

private:
    // EscapeCommFunction sets one line per call: a write that moves DTR and RTS together (the
    // read cycle's first two) is two calls here, where Linux's TIOCMBIS or TIOCMBIC is one.
    void move(unsigned lines, bool asserted) {
        for (const ComLine& wire : ComOutputs) {
            if ((lines & wire.line) == 0) {
                continue;
            }
            if (!calls_.Escape(port_, asserted ? wire.set : wire.clear)) {
                FailLines("write");
            }
        }
    }

    CommCalls& calls_;
    HANDLE port_;
    DCB found_;
    bool changed_;
};

Opening Failed(CommCalls& calls, HANDLE port) {
    const std::string reason = SystemReason(::GetLastError());
    calls.Close(port);
    return {OpenOutcome::Failed, std::make_unique<FailedPort>(SerialPortFailure("open", reason))};
}

} // namespace

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length > 0 ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ' || wide.back() == L'\r' ||
                             wide.back() == L'\n')) {
        wide.pop_back();
    }
    std::string reason;
    if (!wide.empty()) {
        const int size = ::WideCharToMultiByte(
            CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), reason.data(),
                              size, nullptr, nullptr);
        reason += " ";
    }
    return reason + "(error " + std::to_string(error) + ")";
}

Opening OpeningAfterComError(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return {OpenOutcome::Busy, nullptr};
    case ERROR_FILE_NOT_FOUND:
        return {OpenOutcome::Unavailable, nullptr};
    default:
        break;
    }
    const std::string reason = SystemReason(error);
    return {OpenOutcome::Failed,
            std::make_unique<FailedPort>(SerialPortFailure("open", reason),
                                         PortAdvice{Cause::ComPortFails, std::nullopt, reason})};
}

Opening OpenComPort(const std::wstring& path, std::uint16_t portBase, CommCalls& calls) {
    const HANDLE port = calls.Open(path);
    if (port == INVALID_HANDLE_VALUE) {
        return OpeningAfterComError(::GetLastError());
    }
    DCB found{};
    found.DCBlength = sizeof(found);
    if (!calls.GetState(port, found)) {
        return Failed(calls, port);
    }
    const DCB forRead = ForTheProgram(found);
    const bool changed =
        forRead.fDtrControl != found.fDtrControl || forRead.fRtsControl != found.fRtsControl;
    if (changed && !calls.SetState(port, forRead)) {
        return Failed(calls, port);
    }
    return {OpenOutcome::Opened,
            std::make_unique<SerialLinesPort>(
                std::make_unique<ComModemLines>(calls, port, found, changed), portBase)};
}

} // namespace ports
