#pragma once

#include "reader/port_io.h"

// Starts the application with its one window, whose card reads go through openPort.
int RunProgram(int argc, char** argv, const reader::PortOpener& openPort);
