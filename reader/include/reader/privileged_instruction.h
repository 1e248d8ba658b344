#pragma once

#include "reader/port_error.h"

namespace reader {

// Raised by the first port operation when the system does not let the program address the port.
class PrivilegedInstruction : public PortAccessError {
public:
    explicit PrivilegedInstruction(std::string advice = {})
        : PortAccessError("Privileged instruction", std::move(advice)) {}
};

} // namespace reader
