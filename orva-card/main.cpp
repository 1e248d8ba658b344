#include "decimal_separator.h"
#include "run.h"

#include "reader/system_port.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    reader::BusyTiming timing;
    cli::System system{reader::OpenSystemPort, timing, std::cout, std::cerr,
                       cli::LocaleDecimalSeparator()};
    return cli::Run(arguments, system);
}
