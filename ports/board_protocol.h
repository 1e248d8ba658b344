#pragma once

#include "ports/reader_board.h"
#include "reader/port_io.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// The reader board's protocol (docs/board-protocol.md): an ATmega328P board that clocks the card
// itself and carries out the read cycle's plan, sent over its serial port as plain bytes.
constexpr unsigned BoardBaudRate = 500000;
// A byte on the line: a start bit, eight data bits and a stop bit.
constexpr std::chrono::microseconds BoardByteTime{10 * 1000000 / BoardBaudRate};

// The request for the board's greeting, and the first bytes of its answers.
constexpr std::uint8_t GreetingRequest = '?';
constexpr std::uint8_t SamplesAnswer = 'S';
constexpr std::uint8_t ErrorAnswer = 'E';
// A greeting's line starts with this, and no answer does.
constexpr char GreetingStart = 'o';

// What a board says of itself after a reset and when asked.
struct BoardGreeting {
    int protocol = 0;
    std::string firmware;
};

bool operator==(const BoardGreeting& a, const BoardGreeting& b);

// "orva-board protocol 1 firmware 1.0", without its line end; none for any other line.
std::optional<BoardGreeting> ParseGreeting(const std::string& line);

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, nothing reflected.
std::uint16_t BoardChecksum(const std::uint8_t* bytes, std::size_t size);

// One request of a planned cycle, as the board carries it out.
struct BoardRequest {
    std::vector<std::uint8_t> bytes; // the whole frame: 'P', length, plan, checksum
    std::size_t samples = 0;         // how often it samples the card's output
    // How long the board takes over it at least, the line's time not counted.
    std::chrono::microseconds runs{0};
};

// A cycle on the registers at portBase in board requests, each within the board's limits, and
// for each read of the cycle the sample that answers it, counted over all the requests; none for
// a register the board has no pin for. A wait holds the lines 10 us per default bit wait of the
// read cycle.
struct BoardPlan {
    std::vector<BoardRequest> requests;
    std::vector<std::optional<std::size_t>> answerAt;
};

BoardPlan PlanFor(const std::vector<reader::PortOperation>& cycle, std::uint16_t portBase);

// The answer's size for a request of count samples.
std::size_t SamplesAnswerSize(std::size_t count);

// The card's output levels (true where high) in an answer of SamplesAnswerSize(count) bytes;
// none where it is not one, or its checksum is wrong.
std::optional<std::vector<bool>> SamplesIn(const std::vector<std::uint8_t>& answer,
                                           std::size_t count);

// The status register's read for the card's output at that level.
std::uint16_t StatusForOutput(bool high);

// What a board's error code means: "the plan's checksum was wrong".
std::string BoardErrorText(std::uint8_t code);

} // namespace ports
