#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// The port a name stands for, in any case: 378, $378, 0x378 or lpt1 for LPT1, and the same
// with 278 or lpt2 for LPT2. Nothing for any other name.
std::optional<std::uint16_t> PortBaseNamed(const std::string& name);

// "port 0x378"
std::string PortLabel(std::uint16_t portBase);

} // namespace cli
