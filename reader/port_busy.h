#pragma once

#include "reader/port_error.h"

namespace reader {

// Raised by the first port operation when another program holds the port.
class PortBusy : public PortAccessError {
public:
    explicit PortBusy(std::string advice = {})
        : PortAccessError("Parallel port busy", std::move(advice)) {}
};

} // namespace reader
