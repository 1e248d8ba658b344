#pragma once

#include "ports/offered_ports.h"
#include "reader/port_io.h"

#include <vector>

// Starts the application with its one window, whose card reads go through openPort and whose
// port box offers offeredPorts.
int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const std::vector<ports::OfferedPort>& offeredPorts);
