#pragma once

#include "request.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct ParsedCommandLine {
    std::optional<Request> request; // nothing to run after --help, --version or a usage error
    int status = 0;
    std::string usageError; // what was wrong, when the usage was
};

// Reads the arguments after the program's name; --help and --version print to out.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out);

} // namespace cli
