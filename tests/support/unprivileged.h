#pragma once

#include "error_text.h"

#include <functional>
#include <string>

namespace test_support {

// Runs the action in a child process without root's rights (as user nobody when started as
// root) and returns the text it produced; the parent's rights stay as they were.
std::string RunUnprivileged(const std::function<std::string()>& action);

} // namespace test_support
