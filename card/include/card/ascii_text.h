#pragma once

#include <string>

namespace card {

// Case and digits of the ASCII letters only, whatever the process locale: the names of ports,
// devices and files that these compare are the system's, not the user's language.
std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);
bool AllDigits(const std::string& text);    // false for ""
bool AllHexDigits(const std::string& text); // false for ""

} // namespace card
