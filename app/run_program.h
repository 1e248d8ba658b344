#pragma once

#include "reader/port_io.h"
#include "reader/port_report.h"

// Starts the application with its one window, whose card reads go through openPort and whose
// port box offers the ports that ports lists.
int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const reader::PortSystem& ports);
