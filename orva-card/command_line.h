#pragma once

#include "request.h"

#include "ports/machine_ports.h"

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

// Reads the arguments after the program's name; --help and --version print to out. A port is
// looked for among the ports that the machine offers.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   const ports::MachinePorts& ports);

} // namespace cli
