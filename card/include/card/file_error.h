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

std::string FileErrorText(int code);

class FileError : public std::runtime_error {
public:
    explicit FileError(int code);
    int code() const { return code_; }

private:
    int code_;
};

} // namespace card
