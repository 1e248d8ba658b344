#include "run_program.h"

#include "reader/port_report.h"
#include "reader/system_port.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv, reader::OpenSystemPort, reader::SystemPorts());
}
