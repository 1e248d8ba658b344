#include "uart_line.h"

#include <bitset>
#include <cmath>

namespace test_board {

namespace {

int FrameBits(const LineFormat& format) {
    return 1 + format.dataBits + (format.parity == LineFormat::Parity::None ? 0 : 1) +
           format.stopBits;
}

bool ParityBit(std::uint8_t data, const LineFormat& format) {
    const bool odd = std::bitset<8>(data).count() % 2 != 0;
    switch (format.parity) {
    case LineFormat::Parity::Even:
        return odd;
    case LineFormat::Parity::Odd:
        return !odd;
    case LineFormat::Parity::Mark:
        return true;
    default:
        return false;
    }
}

// The sender's line, one level per bit time: idle (high) for a frame before the first byte and
// for as long as the receiver could still be sampling after the last.
class SentLine {
public:
    SentLine(const std::vector<std::uint8_t>& bytes, const LineFormat& format)
        : bytes_(bytes), format_(format), frame_(FrameBits(format)) {}

    double BitTime() const { return 1.0 / format_.baud; }
    long Bits() const { return static_cast<long>(bytes_.size() + 2) * frame_; }

    bool LevelOfBit(long bit) const {
        const long at = bit - frame_;
        if (at < 0 || at >= static_cast<long>(bytes_.size()) * frame_) {
            return true;
        }
        const std::uint8_t byte = bytes_[static_cast<std::size_t>(at / frame_)];
        const int in = static_cast<int>(at % frame_);
        if (in == 0) {
            return false;
        }
        if (in <= format_.dataBits) {
            return ((byte >> (in - 1)) & 1) != 0;
        }
        if (in == format_.dataBits + 1 && format_.parity != LineFormat::Parity::None) {
            return ParityBit(byte & ((1u << format_.dataBits) - 1), format_);
        }
        return true;
    }

    bool LevelAt(double seconds) const {
        return LevelOfBit(static_cast<long>(std::floor(seconds / BitTime())));
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    const LineFormat& format_;
    const int frame_;
};

} // namespace

std::vector<std::uint8_t> Received(const std::vector<std::uint8_t>& bytes, const LineFormat& sender,
                                   const LineFormat& receiver) {
    const SentLine line(bytes, sender);
    const double bit = 1.0 / receiver.baud;
    std::vector<std::uint8_t> received;
    // Where the receiver starts looking for the next start bit's falling edge.
    double from = 0;
    for (long edge = 1; edge < line.Bits(); ++edge) {
        const double at = edge * line.BitTime();
        if (at < from || !line.LevelOfBit(edge - 1) || line.LevelOfBit(edge)) {
            continue;
        }
        // A start bit that is high again at its middle was a glitch.
        if (line.LevelAt(at + bit / 2)) {
            from = at + bit / 2;
            continue;
        }
        std::uint8_t byte = 0;
        for (int k = 0; k < receiver.dataBits; ++k) {
            if (line.LevelAt(at + (k + 1.5) * bit)) {
                byte = static_cast<std::uint8_t>(byte | (1u << k));
            }
        }
        received.push_back(byte);
        const int parityBits = receiver.parity == LineFormat::Parity::None ? 0 : 1;
        // After the middle of its (first) stop bit the receiver waits for the next edge.
        from = at + (1 + receiver.dataBits + parityBits + 0.5) * bit;
    }
    return received;
}

} // namespace test_board
