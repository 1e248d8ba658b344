#pragma once

#include "request.h"
#include "system.h"

namespace cli {

// Each returns the program's exit status.
int ShowCommand(const Request& request, System& system);
int ReadCommand(const Request& request, System& system);
int DiffCommand(const Request& request, System& system);
int PortsCommand(const Request& request, System& system);
int LinesCommand(const Request& request, System& system);

} // namespace cli
