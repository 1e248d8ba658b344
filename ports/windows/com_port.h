#pragma once

#include "ports/port_assessment.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace ports {

// The calls the program makes on a COM port, each one call of the system that sets the thread's
// last error when it fails: Windows' own in the programs, a test's double beside them.
class CommCalls {
public:
    virtual ~CommCalls() = default;
    // CreateFileW for reading and writing, shared with no one; INVALID_HANDLE_VALUE on failure.
    virtual HANDLE Open(const std::wstring& path) = 0;
    virtual bool GetState(HANDLE port, DCB& settings) = 0;       // GetCommState
    virtual bool SetState(HANDLE port, const DCB& settings) = 0; // SetCommState
    virtual bool Escape(HANDLE port, DWORD function) = 0;        // EscapeCommFunction
    virtual bool ModemStatus(HANDLE port, DWORD& status) = 0;    // GetCommModemStatus
    virtual void Close(HANDLE port) = 0;                         // CloseHandle
    // A reader board's bytes.
    virtual bool SetTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts) = 0; // SetCommTimeouts
    virtual bool Write(HANDLE port, const std::uint8_t* bytes, DWORD size,
                       DWORD& written) = 0;                                          // WriteFile
    virtual bool Read(HANDLE port, std::uint8_t* bytes, DWORD size, DWORD& got) = 0; // ReadFile
    virtual bool Purge(HANDLE port, DWORD flags) = 0;                                // PurgeComm
};

// Windows' own, for the program's life.
CommCalls& WindowsCommCalls();

// The port's modem lines as the registers at portBase, for as long as the port given lives
// (calls must outlive it): open to this program alone, as Windows opens every COM port; its
// settings and the levels of DTR and RTS are put back when it ends. Busy while another program
// has it open, Unavailable when it is gone, Failed with the system's reason and its advice
// otherwise.
Opening OpenComPort(const std::wstring& path, std::uint16_t portBase, CommCalls& calls);

// A reader board on the COM port, as the registers at portBase, for as long as the port given
// lives (calls must outlive it): raw at the board's speed with DTR and RTS left low, so that the
// program itself resets no board; its settings are put back when it ends. name is the port's,
// for the messages.
Opening OpenComBoard(const std::wstring& path, const std::string& name, std::uint16_t portBase,
                     CommCalls& calls);

// The system's own words for an error, and its number: "Access is denied (error 5)".
std::string SystemReason(DWORD error);

// What a failed open of a COM port tells: ERROR_ACCESS_DENIED means that another program has it
// open, since Windows opens a COM port for one program at a time.
Opening OpeningAfterComError(DWORD error);

} // namespace ports
