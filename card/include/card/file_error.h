#pragma once

#include <stdexcept>
#include <string>

namespace card {

// Error codes of the card file routines and their fixed texts.
enum FileErrorCode {
    FileNotFound = 2,
    InvalidFilename = 3,
    TooManyOpenFiles = 4,
    FileAccessDenied = 5,
    ReadBeyondEndOfFile = 100,
    DiskFull = 101,
    InvalidNumericInput = 106,
};

// A system's own error number that the routines pass on, kept apart from the codes above even
// where the numbers agree (Windows' error 100 is no "Read beyond end of file"). Its text is
// "I/O error N" with the system's number.
int SystemErrorCode(unsigned long systemError);

std::string FileErrorText(int code);

class FileError : public std::runtime_error {
public:
    explicit FileError(int code);
    int code() const { return code_; }

private:
    int code_;
};

} // namespace card
