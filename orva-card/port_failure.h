#pragma once

#include <functional>

namespace cli {

// Runs use, which opens and drives a port. A refused or busy port becomes a Failure that adds
// what to do about it; any other failure of the port (gone, a system error) goes on as it is.
void UsePort(const std::function<void()>& use);

} // namespace cli
