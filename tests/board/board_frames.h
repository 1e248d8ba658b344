#pragma once

#include "simulated_board.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace board_test {

using Bytes = std::vector<std::uint8_t>;

// The protocol's checksum, CRC-16/XMODEM, as the program computes it.
std::uint16_t Crc16(const Bytes& bytes);
// 'P', the plan's length, the plan and the checksum.
Bytes PlanRequest(const Bytes& plan);
// The length as given, whatever the plan's, and a right checksum.
Bytes PlanRequest(std::uint16_t length, const Bytes& plan);
// 'S', the count, the samples and the checksum.
Bytes SamplesAnswer(std::uint16_t count, const Bytes& samples);
Bytes Greeting(int protocol);

// The read plan as the program makes it: RST and CLK low for 1 ms, both high (the card's
// address to 0), then 512 times a wait of 10 us, a sample, CLK high and low again.
Bytes ReadPlan();
// What a board with `card` answers to it: OUT is low for a 1 digit and a sample keeps 1 where
// the pin is high, so the samples are the card's bytes inverted.
Bytes ReadAnswer(const std::array<std::uint8_t, 64>& card);

// Cards with bits that tell a shifted or dropped bit apart.
std::array<std::uint8_t, 64> VariedCard();

std::string Firmware();
std::string FirmwareOfProtocol2();

// Reads until `count` bytes have come, or the wall-clock limit has passed.
Bytes ReadBytes(board_sim::SimulatedBoard& board, std::size_t count,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
std::string ReadLine(board_sim::SimulatedBoard& board,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace board_test
