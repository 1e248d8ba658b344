#pragma once

#include <cstdint>
#include <string>

namespace cli {

// "port 0x378"
std::string PortLabel(std::uint16_t portBase);

} // namespace cli
