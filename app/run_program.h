#pragma once

#include "Unit1.h"

#include <vector>

// Starts the application with its one window, whose card reads go through openPort and whose
// port box offers offeredPorts; where relist is given, the box follows the system's serial ports
// as boards are plugged in and out.
int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const std::vector<ports::OfferedPort>& offeredPorts,
               const TForm1::PortLister& relist = nullptr);
