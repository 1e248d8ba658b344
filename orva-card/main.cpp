#include "decimal_separator.h"
#include "messages.h"
#include "program_arguments.h"
#include "run.h"

#include "ports/machine_ports.h"
#include "ports/startup_privileges.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // The machine's ports are listed once, for the start-up access, the port names and the reads.
    const ports::MachinePorts machine(ports::ThisSystem());
    // Before anything else runs: the port access the program may need, then no capability.
    try {
        ports::KeepPortAccessAndDropPrivileges(machine.offeredBases());
    } catch (const std::exception& error) {
        cli::PrintError(std::cerr, error.what());
        return cli::FileOrPortError;
    }
    const cli::Utf8Console console;
    const std::vector<std::string> arguments = cli::ProgramArguments(argc, argv);
    reader::BusyTiming timing;
    cli::System system{machine.Opener(),
                       timing,
                       std::cout,
                       std::cerr,
                       cli::LocaleDecimalSeparator(),
                       machine,
                       cli::StandardErrorIsTerminal()};
    return cli::Run(arguments, system);
}
