#include "decimal_separator.h"
#include "program_arguments.h"
#include "run.h"

#include "reader/port_report.h"
#include "reader/system_port.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = cli::ProgramArguments(argc, argv);
    reader::BusyTiming timing;
    cli::System system{
        reader::OpenSystemPort, timing, std::cout, std::cerr, cli::LocaleDecimalSeparator(),
        reader::SystemPorts()};
    return cli::Run(arguments, system);
}
