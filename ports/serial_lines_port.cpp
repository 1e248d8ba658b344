#include "serial_lines_port.h"

#include "port_registers.h"

namespace ports {

unsigned OutputLines() {
    unsigned lines = 0;
    for (const LineWire& wire : SerialWiring) {
        lines |= wire.output ? static_cast<unsigned>(wire.line) : 0u;
    }
    return lines;
}

unsigned AssertedFor(std::uint16_t value) {
    unsigned lines = 0;
    for (const LineWire& wire : SerialWiring) {
        if (wire.output && (value & wire.bit) == 0) {
            lines |= wire.line;
        }
    }
    return lines;
}

// No register follows the status register: the high byte reads as a port with nothing there.
std::uint16_t StatusFor(unsigned asserted) {
    std::uint16_t status = 0xFF00;
    for (const LineWire& wire : SerialWiring) {
        if (!wire.output && (asserted & wire.line) != 0) {
            status = static_cast<std::uint16_t>(status | wire.bit);
        }
    }
    return status;
}

SerialLinesPort::SerialLinesPort(std::unique_ptr<ModemLines> lines, std::uint16_t portBase)
    : lines_(std::move(lines)), base_(portBase) {}

void SerialLinesPort::WritePort(std::uint16_t address, std::uint16_t value) {
    if (address != base_ + DataRegister) {
        return;
    }
    const unsigned wanted = AssertedFor(value);
    const unsigned before = asserted_.value_or(~wanted & OutputLines());
    const unsigned raise = wanted & ~before;
    const unsigned lower = before & ~wanted & OutputLines();
    // Should a call fail, the lines are in no state we know.
    asserted_.reset();
    if (raise != 0) {
        lines_->Assert(raise);
    }
    if (lower != 0) {
        lines_->Deassert(lower);
    }
    asserted_ = wanted;
}

// The status register in the low byte; no register follows it here.
std::uint16_t SerialLinesPort::ReadPort(std::uint16_t address) {
    if (address != base_ + StatusRegister) {
        return 0xFFFF;
    }
    return StatusFor(lines_->AssertedInputs());
}

std::string SerialPortFailure(const char* step, const std::string& reason) {
    return std::string("Serial port ") + step + " failed: " + reason;
}

} // namespace ports
