/*
 * Makes the requests and answers of the board protocol as bytes, and collects what a simulated
 * board sends. Plan requests and samples answers share one shape: a letter, a 16-bit number low
 * byte first, the content, then a checksum over all of it. ReadPlan and ReadAnswer belong
 * together, as the plan's 512 samples fill the answer's 64 bytes.
 */
#include "board_frames.h"

// The port layer's inside: the program's own checksum of the protocol.
#include "board_protocol.h"

namespace board_test {

std::uint16_t Crc16(const Bytes& bytes) {
    return ports::BoardChecksum(bytes.data(), bytes.size());
}

namespace {

Bytes WithCrc(Bytes frame) {
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

} // namespace

Bytes PlanRequest(std::uint16_t length, const Bytes& plan) {
    Bytes frame = {'P', static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
    frame.insert(frame.end(), plan.begin(), plan.end());
    return WithCrc(frame);
}

Bytes PlanRequest(const Bytes& plan) {
    return PlanRequest(static_cast<std::uint16_t>(plan.size()), plan);
}

Bytes SamplesAnswer(std::uint16_t count, const Bytes& samples) {
    Bytes frame = {'S', static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    frame.insert(frame.end(), samples.begin(), samples.end());
    return WithCrc(frame);
}

Bytes Greeting(int protocol) {
    // The newline marks the end, as a greeting carries neither length nor checksum.
    const std::string line = "orva-board protocol " + std::to_string(protocol) + " firmware 1.0\n";
    return Bytes(line.begin(), line.end());
}

// Longer numbers go in groups of seven bits, lowest first, the top bit set where another byte
// follows: 0xE8 0x07 is 104 + 7 * 128 = 1000, and 0x80 0x04 is 4 * 128 = 512.
Bytes ReadPlan() {
    return {
        0x00,                         // lines: RST and CLK low
        0x05, 0xE8, 0x07,             // wait 1000 us
        0x03,                         // lines: both high
        0x05, 0x32,                   // wait 50 us
        0x06, 0x80, 0x04, 0x05,       // repeat 512 times the next 5 bytes:
        0x05, 0x0A, 0x04, 0x02, 0x00, //   wait 10 us, sample, CLK high, CLK low
        0x00,                         // lines: both low
    };
}

Bytes ReadAnswer(const std::array<std::uint8_t, 64>& card) {
    Bytes samples;
    for (std::uint8_t byte : card) {
        samples.push_back(static_cast<std::uint8_t>(~byte));
    }
    return SamplesAnswer(512, samples);
}

std::array<std::uint8_t, 64> VariedCard() {
    std::array<std::uint8_t, 64> card{};
    for (std::size_t n = 0; n < card.size(); ++n) {
        // The cast keeps the value modulo 256, so byte 7 is 264 - 256 = 8. As 37 is odd, no two of
        // the 64 bytes are equal.
        card[n] = static_cast<std::uint8_t>(n * 37 + 5);
    }
    return card;
}

std::string Firmware() {
    return ORVA_BOARD_FIRMWARE_DIR "/orva-board.elf";
}

std::string FirmwareOfProtocol2() {
    return ORVA_BOARD_FIRMWARE_DIR "/protocol-2/orva-board.elf";
}

Bytes ReadBytes(board_sim::SimulatedBoard& board, std::size_t count,
                std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Bytes got;
    // Each read is appended whole, so the result can be longer than count, or shorter once the
    // limit has passed.
    while (got.size() < count && std::chrono::steady_clock::now() < until) {
        const Bytes more = board.Read(std::chrono::milliseconds(50));
        got.insert(got.end(), more.begin(), more.end());
    }
    return got;
}

std::string ReadLine(board_sim::SimulatedBoard& board, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string line;
    // The empty check comes first, as back() needs a character. At the limit the text so far is
    // returned, without its newline.
    while ((line.empty() || line.back() != '\n') && std::chrono::steady_clock::now() < until) {
        const Bytes more = board.Read(std::chrono::milliseconds(50));
        line.append(more.begin(), more.end());
    }
    return line;
}

} // namespace board_test
