/*
 * Folds bad-name, write-protect and full-disk errors into three card codes and hands every other
 * number back unchanged.
 */
#include "windows_file_error.h"

#include "card/file_error.h"

#include <windows.h>

namespace card {

int FileErrorCodeFor(unsigned long systemError) {
    switch (systemError) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return InvalidFilename;
    case ERROR_WRITE_PROTECT:
        return FileAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return DiskFull;
    default:
        // Access denied, for one, passes through as 5.
        return static_cast<int>(systemError);
    }
}

} // namespace card
