#pragma once

#include <string>

namespace card {

// An error's text as both programs show it: a full stop is added when the last character sorts
// after the full stop (a letter or a digit, not "!" or a space).
std::string ErrorMessage(const std::string& errorText);

} // namespace card
