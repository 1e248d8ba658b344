#pragma once

#include "reader/port_io.h"

#include <memory>
#include <string>

namespace ports {

// The library of the InpOut32 port driver that a program of this word size loads.
extern const wchar_t* const InpOutLibrary;

enum class InpOutState { NotInstalled, DriverNotRunning, Running };

// Loads the library and asks it about its driver, which touches no register.
InpOutState ProbeInpOut(const std::wstring& library);

// The port through the InpOut32 driver's library, loaded from the program's own folder or the
// system's; nullptr unless its driver is running.
std::unique_ptr<reader::PortIo> OpenInpOutPort(const std::wstring& library);

} // namespace ports
