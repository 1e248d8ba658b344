#include "run_program.h"

#include "card/error_message.h"
#include "reader/port_report.h"
#include "reader/startup_privileges.h"
#include "reader/system_port.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // Before Qt reads its environment or loads a plugin: no capability may reach them.
    try {
        reader::KeepPortAccessAndDropPrivileges(reader::OfferedPortBases());
    } catch (const std::exception& error) {
        std::cerr << "orva-reader: " << card::ErrorMessage(error.what()) << '\n';
        return 1;
    }
    return RunProgram(argc, argv, reader::OpenSystemPort, reader::SystemPorts());
}
