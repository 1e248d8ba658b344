#pragma once

#include <stdexcept>

namespace reader {

// Raised by the first port operation when the system does not let the program address the port.
class PrivilegedInstruction : public std::runtime_error {
public:
    PrivilegedInstruction() : std::runtime_error("Privileged instruction") {}
};

} // namespace reader
