#pragma once

namespace ports {

// A serial port's modem-control lines, as bits of a set.
enum ModemLine : unsigned {
    Dtr = 1u << 0,
    Rts = 1u << 1,
    Cts = 1u << 2,
};

// The system's calls on a serial port's modem-control lines: each is one call of the system,
// and each throws std::runtime_error when the port fails (an adapter pulled out).
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // Asserts, or deasserts, the output lines given and leaves every other line as it is.
    virtual void Assert(unsigned lines) = 0;
    virtual void Deassert(unsigned lines) = 0;
    // The input lines (CTS) asserted now.
    virtual unsigned AssertedInputs() = 0;
};

} // namespace ports
