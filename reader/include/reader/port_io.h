#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace reader {

// One operation of a cycle planned ahead of time. A wait holds the lines as they are for
// loops passes of the read cycle's busy wait.
struct PortOperation {
    enum class Kind { Write, Read, Wait };
    Kind kind = Kind::Write;
    std::uint16_t address = 0;
    std::uint16_t value = 0; // what a write puts out
    std::int32_t loops = 0;  // how long a wait lasts
};

class BatchPortIo;

// The two port operations the read cycle is built from.
class PortIo {
public:
    virtual ~PortIo() = default;
    // One byte-wide output: only the low 8 bits of value reach the port.
    virtual void WritePort(std::uint16_t address, std::uint16_t value) = 0;
    // One 16-bit input: the register at address in the low byte, the next one in the high byte.
    virtual std::uint16_t ReadPort(std::uint16_t address) = 0;
    // The same port, where it carries out a whole planned cycle at once far faster than one
    // operation at a time; none where it does not.
    virtual BatchPortIo* batch() { return nullptr; }
};

// A port that carries out a planned cycle in one go.
class BatchPortIo {
public:
    virtual ~BatchPortIo() = default;
    // What each read of the cycle gave, in order. The cycle's writes cannot depend on its reads.
    virtual std::vector<std::uint16_t> Run(const std::vector<PortOperation>& cycle) = 0;
};

// Gives access to the port at a base address for one read cycle; the access ends with the object.
using PortOpener = std::function<std::unique_ptr<PortIo>(std::uint16_t portBase)>;

} // namespace reader
