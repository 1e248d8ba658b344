/*
 * Passes the COM port calls straight to Windows, BOOL turned into bool. Nothing runs after the
 * system call, so its last error is still there for the caller to read.
 */
#include "com_port.h"

namespace ports {

namespace {

class SystemCommCalls : public CommCalls {
public:
    HANDLE Open(const std::wstring& path) override {
        // Share mode 0 makes a second open fail with ERROR_ACCESS_DENIED, which
        // OpeningAfterComError reads as busy.
        return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
    }
    bool GetState(HANDLE port, DCB& settings) override {
        return ::GetCommState(port, &settings) != FALSE;
    }
    bool SetState(HANDLE port, const DCB& settings) override {
        // SetCommState takes a non-const pointer, hence the copy.
        DCB copy = settings;
        return ::SetCommState(port, &copy) != FALSE;
    }
    bool Escape(HANDLE port, DWORD function) override {
        return ::EscapeCommFunction(port, function) != FALSE;
    }
    bool ModemStatus(HANDLE port, DWORD& status) override {
        return ::GetCommModemStatus(port, &status) != FALSE;
    }
    void Close(HANDLE port) override { ::CloseHandle(port); }
    bool SetTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts) override {
        COMMTIMEOUTS copy = timeouts;
        return ::SetCommTimeouts(port, &copy) != FALSE;
    }
    bool Write(HANDLE port, const std::uint8_t* bytes, DWORD size, DWORD& written) override {
        // True even when the write timeout cut it short: the caller must compare written with
        // size.
        return ::WriteFile(port, bytes, size, &written, nullptr) != FALSE;
    }
    bool Read(HANDLE port, std::uint8_t* bytes, DWORD size, DWORD& got) override {
        return ::ReadFile(port, bytes, size, &got, nullptr) != FALSE;
    }
    bool Purge(HANDLE port, DWORD flags) override { return ::PurgeComm(port, flags) != FALSE; }
};

} // namespace

CommCalls& WindowsCommCalls() {
    // Lives until exit, as ports holding the reference need.
    static SystemCommCalls calls;
    return calls;
}

} // namespace ports
