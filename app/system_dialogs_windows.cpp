#include "file_dialogs.h"

namespace FileDialogs {

// Windows users know the system's dialog: its places, its recent folders, and the extension it
// adds to a bare name.
const bool SystemDialogs = true;

} // namespace FileDialogs
