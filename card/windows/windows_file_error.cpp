/*
 * Sorts Windows error numbers into the card routines' own codes with one switch and no state;
 * several errors share a code, so the result does not tell which of them it was.
 */
#include "windows_file_error.h"

#include "card/file_error.h"

#include <windows.h>

namespace card {

int FileErrorCodeFor(unsigned long systemError) {
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
        return FileNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
        return TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FileAccessDenied;
    // A missing folder counts as a bad name, unlike a missing file.
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return InvalidFilename;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return DiskFull;
    default:
        return SystemErrorCode(systemError);
    }
}

} // namespace card
