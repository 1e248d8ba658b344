#include "program_arguments.h"

#include <unistd.h>

namespace cli {

// Names are bytes here; the file routines take them as they come.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

// The terminal takes the bytes as the locale says; nothing to set.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

} // namespace cli
