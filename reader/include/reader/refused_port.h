#pragma once

#include "reader/port_io.h"

namespace reader {

// Stands in for a port the program may not address: every operation fails, none touches hardware.
class RefusedPort : public PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;
};

// Stands in for a port that another program holds: every operation fails, none touches hardware.
class BusyPort : public PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;
};

} // namespace reader
