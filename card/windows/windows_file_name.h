#pragma once

#include <string>

namespace card {

// Whether a UTF-8 name stands for a device or a pipe rather than a file on a disk: a DOS device
// name such as COM1, NUL or LPT1.ocb in any folder, a name in the device space (\\.\COM1,
// \\?\GLOBALROOT\...) or a pipe or mailslot, local or on a server. Opening one can already do
// something (a serial port raises its lines, a pipe's server sees a client), so such names are
// refused before anything opens them.
bool NamesDeviceOrPipe(const std::string& name);

} // namespace card
