#include "bit_bang.h"

#include "port_registers.h"
#include "serial_lines_port.h"

#include "reader/read_cycle.h"

#include <algorithm>
#include <stdexcept>

namespace ports {

namespace {

constexpr std::uint16_t FtdiVendor = 0x0403;

// The bit-bang pins of the modem lines: D0 TXD, D1 RXD, D2 RTS, D3 CTS, D4 DTR.
constexpr std::uint8_t PinOf(ModemLine line) {
    switch (line) {
    case ModemLine::Dtr:
        return 0x10;
    case ModemLine::Rts:
        return 0x04;
    case ModemLine::Cts:
        break;
    }
    return 0x08;
}

// The boards' lines are the chip's pins: a data bit set drives its pin high, deasserting the line.
std::uint8_t PinsFor(std::uint16_t data) {
    std::uint8_t pins = 0;
    for (const LineWire& wire : SerialWiring) {
        if (wire.output && (data & wire.bit) != 0) {
            pins = static_cast<std::uint8_t>(pins | PinOf(wire.line));
        }
    }
    return pins;
}

// The status bit is set while CTS is asserted, that is while its pin is low.
std::uint16_t StatusFor(std::uint8_t pins) {
    std::uint8_t status = 0;
    for (const LineWire& wire : SerialWiring) {
        if (!wire.output && (pins & PinOf(wire.line)) == 0) {
            status = static_cast<std::uint8_t>(status | wire.bit);
        }
    }
    return static_cast<std::uint16_t>(0xFF00 | status);
}

} // namespace

std::optional<BitBangChip> BitBangChipOf(const UsbDevice& device) {
    if (device.vendor != FtdiVendor) {
        return std::nullopt;
    }
    // The product number is shared with older chips without the mode; the release tells them.
    if (device.product == 0x6001 && device.release == 0x0600) {
        return BitBangChip{"FT232R", 256};
    }
    if (device.product == 0x6015 && device.release == 0x1000) {
        return BitBangChip{"FT231X", 512};
    }
    return std::nullopt;
}

std::uint8_t BitBangOutputPins() {
    std::uint8_t pins = 0;
    for (const LineWire& wire : SerialWiring) {
        pins = static_cast<std::uint8_t>(pins | (wire.output ? PinOf(wire.line) : 0));
    }
    return pins;
}

std::uint8_t DeassertedPins() {
    return PinsFor(0xFF);
}

BitBangStream StreamFor(const std::vector<reader::PortOperation>& cycle, std::uint16_t portBase,
                        std::uint8_t pins) {
    BitBangStream stream;
    for (const reader::PortOperation& operation : cycle) {
        switch (operation.kind) {
        case reader::PortOperation::Kind::Write:
            if (operation.address == portBase + DataRegister) {
                pins = PinsFor(operation.value);
                stream.bytes.push_back(pins);
            }
            break;
        case reader::PortOperation::Kind::Read:
            // The chip reads its pins before it sets them from a byte: what the lines are now
            // comes back with the next byte.
            if (operation.address == portBase + StatusRegister) {
                stream.answerAt.push_back(stream.bytes.size());
            } else {
                stream.answerAt.push_back(std::nullopt);
            }
            break;
        case reader::PortOperation::Kind::Wait:
            stream.bytes.insert(
                stream.bytes.end(),
                static_cast<std::size_t>(operation.loops / reader::DefaultDelayCount), pins);
            break;
        }
    }
    // A read after the last byte needs one more, which changes nothing.
    if (std::find(stream.answerAt.begin(), stream.answerAt.end(), stream.bytes.size()) !=
        stream.answerAt.end()) {
        stream.bytes.push_back(pins);
    }
    stream.endPins = pins;
    return stream;
}

std::vector<std::uint16_t> AnswersFrom(const BitBangStream& stream,
                                       const std::vector<std::uint8_t>& returned) {
    if (returned.size() != stream.bytes.size()) {
        throw std::logic_error("a bit-bang answer for each byte sent");
    }
    std::vector<std::uint16_t> answers;
    answers.reserve(stream.answerAt.size());
    for (const std::optional<std::size_t>& at : stream.answerAt) {
        // No register follows the status register, as on a serial port's.
        answers.push_back(at ? StatusFor(returned[*at]) : 0xFFFF);
    }
    return answers;
}

} // namespace ports
