#include "run_program.h"

#include "card/error_message.h"
#include "reader/port_report.h"
#include "reader/startup_privileges.h"
#include "reader/system_port.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Before Qt reads its environment or loads a plugin: no capability may reach them.
    try {
        reader::KeepPortAccessAndDropPrivileges(reader::OfferedPortBases());
    } catch (const std::exception& error) {
        // stdio: setting up the C++ streams would cost every start a quarter MiB.
        std::fprintf(stderr, "orva-reader: %s\n", card::ErrorMessage(error.what()).c_str());
        return 1;
    }
    return RunProgram(argc, argv, reader::OpenSystemPort, reader::SystemPorts());
}
