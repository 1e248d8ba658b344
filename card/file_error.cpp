/*
 * Carries two kinds of error in one int: the routines' own codes as they are, and system numbers
 * shifted up by SystemErrorBase, which the text function subtracts again. FileError fixes its text
 * from the code when constructed.
 */
#include "card/file_error.h"

#include <algorithm>

namespace card {

namespace {

// Above any code of the routines and any system's error number.
constexpr int SystemErrorBase = 1 << 24;
constexpr unsigned long LargestSystemError = SystemErrorBase - 1;

} // namespace

int SystemErrorCode(unsigned long systemError) {
    // Clamping before the cast keeps the sum within int. System error 5 becomes 16777221, so it
    // cannot be taken for FileAccessDenied.
    return SystemErrorBase + static_cast<int>(std::min(systemError, LargestSystemError));
}

std::string FileErrorText(int code) {
    if (code >= SystemErrorBase) {
        return "I/O error " + std::to_string(code - SystemErrorBase);
    }
    switch (code) {
    case FileNotFound:
        return "File not found";
    case InvalidFilename:
        return "Invalid filename";
    case TooManyOpenFiles:
        return "Too many open files";
    case FileAccessDenied:
        return "File access denied";
    case ReadBeyondEndOfFile:
        return "Read beyond end of file";
    case DiskFull:
        return "Disk full";
    case InvalidNumericInput:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

FileError::FileError(int code) : std::runtime_error(FileErrorText(code)), code_(code) {}

} // namespace card
