#include "file_dialogs.h"

namespace FileDialogs {

// Qt's own dialogs: the same under every desktop, where each desktop's would differ in how a
// name without extension or a typed path is taken.
const bool SystemDialogs = false;

} // namespace FileDialogs
