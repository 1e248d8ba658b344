#pragma once

#include "reader/port_io.h"

#include <string>

namespace reader {

// The library of the InpOut32 port driver that a program of this word size loads.
extern const wchar_t* const InpOutLibrary;

// The port through the InpOut32 driver's library, loaded from the program's own folder or the
// system's; nullptr when it is not installed or its driver is not running.
std::unique_ptr<PortIo> OpenInpOutPort(const std::wstring& library);

// The port through the processor's own port instructions. Each runs guarded: where the system
// does not grant them, the operation throws PrivilegedInstruction and nothing has changed.
// nullptr on processors without port instructions.
std::unique_ptr<PortIo> OpenDirectPort();

} // namespace reader
