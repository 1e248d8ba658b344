#include "information_options.h"
#include "run_program.h"

#include "card/error_message.h"
#include "ports/machine_ports.h"
#include "ports/startup_privileges.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    InformationOptions::AnswerIfAsked(
        argc, argv,
        "Reads an Orva chip card through a passive adapter or a reader board, and shows its 64 "
        "bytes and the credit left. man orva-reader tells more; orva-card reads from a shell.");
    // The machine's ports, for the start-up access, the port box and the reads; listed again as
    // boards are plugged in and out.
    ports::MachinePorts machine(ports::ThisSystem());
    // Before Qt reads its environment or loads a plugin: no capability may reach them.
    try {
        ports::KeepPortAccessAndDropPrivileges(machine.offeredBases());
    } catch (const std::exception& error) {
        // stdio: setting up the C++ streams would cost every start a quarter MiB.
        std::fprintf(stderr, "orva-reader: %s\n", card::ErrorMessage(error.what()).c_str());
        return 1;
    }
    return RunProgram(argc, argv, machine.Opener(), machine.offered(), [&machine] {
        machine.Relist();
        return machine.offered();
    });
}
