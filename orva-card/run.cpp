#include "run.h"

#include "command_line.h"
#include "commands.h"
#include "failure.h"
#include "messages.h"

#include <algorithm>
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

// The parser's failures leave no request: --json is looked for among the arguments, before any
// "--" after which they are file names.
bool AsksForJson(const std::vector<std::string>& arguments) {
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    return std::find(arguments.begin(), end, "--json") != end;
}

} // namespace

int Run(const std::vector<std::string>& arguments, System& system) noexcept {
    const bool json = AsksForJson(arguments);
    int status = FileOrPortError;
    try {
        const ParsedCommandLine parsed = ParseCommandLine(arguments, system.out, system.ports);
        if (!parsed.usageError.empty()) {
            throw Failure(parsed.usageError, "", parsed.status);
        }
        status = parsed.request ? RunCommand(*parsed.request, system) : parsed.status;
    } catch (const Failure& failure) {
        PrintFailure(system.out, system.err, json, failure);
        return failure.status();
    } catch (const std::exception& failure) {
        PrintFailure(system.out, system.err, json, Failure(failure.what(), "", FileOrPortError));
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
