#include "run.h"

#include "command_line.h"
#include "commands.h"
#include "messages.h"

#include <exception>

namespace cli {

namespace {

int RunCommand(const Request& request, System& system) {
    switch (request.command) {
    case Command::Show:
        return ShowCommand(request, system);
    case Command::Read:
        return ReadCommand(request, system);
    case Command::Ports:
        return PortsCommand(request, system);
    case Command::Lines:
        return LinesCommand(request, system);
    case Command::Diff:
        break;
    }
    return DiffCommand(request, system);
}

} // namespace

int Run(const std::vector<std::string>& arguments, System& system) noexcept {
    int status = FileOrPortError;
    try {
        const ParsedCommandLine parsed = ParseCommandLine(arguments, system.out, system.ports);
        if (!parsed.usageError.empty()) {
            PrintError(system.err, parsed.usageError);
        }
        status = parsed.request ? RunCommand(*parsed.request, system) : parsed.status;
    } catch (const std::exception& failure) {
        PrintError(system.err, failure.what());
        return FileOrPortError;
    }
    // Output that never arrived (a full disk, a closed terminal) is no success.
    if (!system.out.flush()) {
        PrintError(system.err, "cannot write the output");
        return FileOrPortError;
    }
    return status;
}

} // namespace cli
