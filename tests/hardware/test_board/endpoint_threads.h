#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace test_board {

using Packet = std::vector<std::uint8_t>;

// Each of these runs on a thread of its own for as long as the program runs.

// Takes and drops whatever the host sends on a bulk-out endpoint, so that a program writing to
// the tty never waits on its close for data that would never leave.
void DiscardWrites(int endpointFile);

// Sends status() on an IN endpoint every period(), as a chip that heads its bulk-in packets
// with its status sends one even when it has no data; each send waits until the host has read
// the last one.
void SendEvery(int endpointFile, std::function<std::chrono::milliseconds()> period,
               std::function<Packet()> status);

// A chip that samples its pins once per polling interval and, when a sample differs from what
// it sent last, sends it on its interrupt endpoint at the next poll: a change shows at the first
// poll that comes at least one interval after it, never sooner. The emulated bus polls as soon
// as data are there, so the intervals are kept here. status() gives the packet that reports the
// pins as they are now.
void ReportOncePerInterval(int endpointFile, std::chrono::milliseconds interval,
                           std::function<Packet()> status);

} // namespace test_board
