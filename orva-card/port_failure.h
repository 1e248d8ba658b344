#pragma once

#include <functional>
#include <ostream>

namespace cli {

// Runs use, which opens and drives a port. Any failure of the port (refused, busy, gone) is
// printed with the port's own text, and a refused or busy port adds what to do about it.
// Returns whether use ran through.
bool UsePort(const std::function<void()>& use, std::ostream& err);

} // namespace cli
