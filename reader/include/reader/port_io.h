#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace reader {

// The two port operations the read cycle is built from.
class PortIo {
public:
    virtual ~PortIo() = default;
    // One byte-wide output: only the low 8 bits of value reach the port.
    virtual void WritePort(std::uint16_t address, std::uint16_t value) = 0;
    // One 16-bit input: the register at address in the low byte, the next one in the high byte.
    virtual std::uint16_t ReadPort(std::uint16_t address) = 0;
};

// Gives access to the port at a base address for one read cycle; the access ends with the object.
using PortOpener = std::function<std::unique_ptr<PortIo>(std::uint16_t portBase)>;

} // namespace reader
