#pragma once

#include <string>
#include <vector>

namespace cli {

// The arguments after the program's name, as UTF-8, whatever the system hands main.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether the standard error is a terminal (a console), not a pipe or a file.
bool StandardErrorIsTerminal();

// While it lives, a console shows the program's UTF-8 output as the letters it stands for; the
// console's own setting comes back afterwards, for the shell that goes on using it.
class Utf8Console {
public:
    Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;
    ~Utf8Console();

private:
    unsigned previous_ = 0;
};

} // namespace cli
