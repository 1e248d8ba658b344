#pragma once

#include <stdexcept>

namespace reader {

// Raised by the first port operation when another program holds the port.
class PortBusy : public std::runtime_error {
public:
    PortBusy() : std::runtime_error("Parallel port busy") {}
};

} // namespace reader
