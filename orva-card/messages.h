#pragma once

#include <ostream>
#include <string>

namespace cli {

constexpr char ProgramName[] = "orva-card";

// A name as it can stand in one line of text: the bytes of control characters (C0, C1,
// bidirectional controls) and of anything that is no UTF-8 written as \xNN.
std::string PrintableName(const std::string& name);

// One line on stderr, led by the program's name.
void PrintError(std::ostream& err, const std::string& text);
void PrintNote(std::ostream& err, const std::string& text);

} // namespace cli
