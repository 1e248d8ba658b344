#pragma once

#include "card/file_error.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace cli {

// What stops a command, as the user is told of it: Run prints it once, on stderr and, with
// --json, as one JSON object on stdout too.
class Failure : public std::runtime_error {
public:
    Failure(const std::string& text, std::string advice, int status)
        : std::runtime_error(text), advice_(std::move(advice)), status_(status) {}
    const std::string& advice() const { return advice_; } // empty where there is none
    int status() const { return status_; }

private:
    std::string advice_;
    int status_;
};

// A file that could not be loaded or saved, by its name.
Failure FileFailure(const std::string& name, const card::FileError& error);

// The line on err, led by the program's name, and the advice on a line of its own; with json,
// the object {"error", "advice", "exit"} on out as well.
void PrintFailure(std::ostream& out, std::ostream& err, bool json, const Failure& failure);

} // namespace cli
