#pragma once

#include <string>
#include <vector>

namespace cli {

// The arguments after the program's name, as UTF-8, whatever the system hands main.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace cli
