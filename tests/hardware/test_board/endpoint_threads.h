#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace test_board {

using Packet = std::vector<std::uint8_t>;

// The threads that serve a device's endpoints. A thread waiting in a read or write of an
// endpoint file holds that endpoint, and gadgetfs cannot take the device off the bus until it
// lets go: Stop() sets stopping and interrupts each thread's wait until all have ended; then
// the workers can run again.
class EndpointWorkers {
public:
    EndpointWorkers();
    ~EndpointWorkers();
    EndpointWorkers(const EndpointWorkers&) = delete;
    EndpointWorkers& operator=(const EndpointWorkers&) = delete;

    void Run(std::function<void()> work);
    void Stop();
    bool Stopping() const { return stopping_; }

private:
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> running_{0};
};

// Each of these runs on a thread of workers until they stop.

// Takes and drops whatever the host sends on a bulk-out endpoint, so that a program writing to
// the tty never waits on its close for data that would never leave.
void DiscardWrites(EndpointWorkers& workers, int endpointFile);

// Reads the host's packets of at most maxPacket bytes from a bulk-out endpoint and gives each to
// take(), while room() says there is room for one; room() waits a little for it. Without room the
// endpoint is not read, and the host's writes wait, as a chip with a full buffer makes them.
void TakeWrites(EndpointWorkers& workers, int endpointFile, std::size_t maxPacket,
                std::function<bool()> room, std::function<void(const Packet&)> take);

// Sends the packets next() gives on an IN endpoint, each once the host has read the last;
// next() waits a little for one and gives none while there is none yet.
void SendPackets(EndpointWorkers& workers, int endpointFile,
                 std::function<std::optional<Packet>()> next);

// A chip that samples its pins once per polling interval and, when a sample differs from what
// it sent last, sends it on its interrupt endpoint at the next poll: a change shows at the first
// poll that comes at least one interval after it, never sooner. The emulated bus polls as soon
// as data are there, so the intervals are kept here. status() gives the packet that reports the
// pins as they are now.
void ReportOncePerInterval(EndpointWorkers& workers, int endpointFile,
                           std::chrono::milliseconds interval, std::function<Packet()> status);

} // namespace test_board
