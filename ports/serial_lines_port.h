#pragma once

#include "modem_lines.h"
#include "reader/adapter_lines.h"
#include "reader/port_io.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ports {

// One wire between the card and a serial board: the card contact, the board's line, and the bit
// of the parallel port's register that stands for it (data for an output, status for the input).
struct LineWire {
    const char* contact;
    ModemLine line;
    std::uint8_t bit;
    bool output;
};

// The boards have TTL lines, active low: an asserted line is at 0 V. So a data bit set (pin high)
// deasserts its line, and the status bit is set while CTS is asserted, that is while the card's
// output is low, as a parallel port's pin 11 reads.
constexpr LineWire SerialWiring[] = {
    {"RST", ModemLine::Dtr, reader::ResetBit, true},
    {"CLK", ModemLine::Rts, reader::ClockBit, true},
    {"OUT", ModemLine::Cts, reader::CardOutputBit, false},
};

// The lines the adapter drives.
unsigned OutputLines();
// The output lines a data register value asserts.
unsigned AssertedFor(std::uint16_t value);
// The status register's read, with the input lines given asserted.
std::uint16_t StatusFor(unsigned asserted);

// A parallel port's data and status registers at portBase, made of a serial port's modem lines:
// a write of the data register is at most one call of the system when its lines all move one
// way, a read of the status register one call.
class SerialLinesPort : public reader::PortIo {
public:
    SerialLinesPort(std::unique_ptr<ModemLines> lines, std::uint16_t portBase);

    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    std::unique_ptr<ModemLines> lines_;
    std::uint16_t base_;
    // The output lines asserted by the last write; unknown before the first and after a failure.
    std::optional<unsigned> asserted_;
};

// How a failed call of the system on a serial port reads: "Serial port write failed: " and the
// system's reason.
std::string SerialPortFailure(const char* step, const std::string& reason);

} // namespace ports
