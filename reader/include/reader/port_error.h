#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace reader {

// A port the program could not use; advice, when known, tells the user what to do about it.
class PortAccessError : public std::runtime_error {
public:
    PortAccessError(const char* text, std::string advice)
        : std::runtime_error(text), advice_(std::move(advice)) {}
    const std::string& advice() const { return advice_; }

private:
    std::string advice_;
};

} // namespace reader
