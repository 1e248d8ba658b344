#pragma once

#include "system.h"

#include <string>
#include <vector>

namespace cli {

// The whole program on the arguments after its name; returns its exit status. Nothing escapes.
int Run(const std::vector<std::string>& arguments, System& system) noexcept;

} // namespace cli
