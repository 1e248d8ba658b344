#include "bit_bang.h"

#include "port_registers.h"
#include "serial_lines_port.h"

#include "reader/read_cycle.h"

#include <algorithm>
#include <stdexcept>

namespace ports {

namespace {

constexpr std::uint16_t FtdiVendor = 0x0403;

// The bit-bang pins of a set of modem lines: D0 TXD, D1 RXD, D2 RTS, D3 CTS, D4 DTR.
std::uint8_t PinsOf(unsigned lines) {
    return static_cast<std::uint8_t>(((lines & ModemLine::Rts) != 0 ? 0x04 : 0) |
                                     ((lines & ModemLine::Cts) != 0 ? 0x08 : 0) |
                                     ((lines & ModemLine::Dtr) != 0 ? 0x10 : 0));
}

// The boards' lines are the chip's pins, active low: an asserted line's pin is low.
std::uint8_t PinsFor(std::uint16_t data) {
    return PinsOf(OutputLines() & ~AssertedFor(data));
}

unsigned AssertedOn(std::uint8_t pins) {
    unsigned lines = 0;
    for (const ModemLine line : {ModemLine::Dtr, ModemLine::Rts, ModemLine::Cts}) {
        lines |= (pins & PinsOf(line)) == 0 ? static_cast<unsigned>(line) : 0u;
    }
    return lines;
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
    return PinsOf(OutputLines());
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
        answers.push_back(at ? StatusFor(AssertedOn(returned[*at])) : 0xFFFF);
    }
    return answers;
}

} // namespace ports
