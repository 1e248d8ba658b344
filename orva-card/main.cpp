#include "decimal_separator.h"
#include "messages.h"
#include "program_arguments.h"
#include "run.h"

#include "reader/port_report.h"
#include "reader/startup_privileges.h"
#include "reader/system_port.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // Before anything else runs: the port access the program may need, then no capability.
    try {
        reader::KeepPortAccessAndDropPrivileges(reader::OfferedPortBases());
    } catch (const std::exception& error) {
        cli::PrintError(std::cerr, error.what());
        return cli::FileOrPortError;
    }
    const cli::Utf8Console console;
    const std::vector<std::string> arguments = cli::ProgramArguments(argc, argv);
    reader::BusyTiming timing;
    cli::System system{
        reader::OpenSystemPort, timing, std::cout, std::cerr, cli::LocaleDecimalSeparator(),
        reader::SystemPorts()};
    return cli::Run(arguments, system);
}
