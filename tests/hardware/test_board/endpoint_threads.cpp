#include "endpoint_threads.h"

#include <cerrno>
#include <optional>
#include <thread>
#include <unistd.h>

namespace test_board {

namespace {

using Clock = std::chrono::steady_clock;

// A write of an IN endpoint returns once the host has read it; while no transfer is asked for
// (the port is closed) it waits. One that fails (the host is gone) is tried again a little later.
void Send(int endpointFile, const Packet& packet) {
    while (write(endpointFile, packet.data(), packet.size()) < 0) {
        if (errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

} // namespace

void DiscardWrites(int endpointFile) {
    std::thread([endpointFile] {
        std::uint8_t buffer[512];
        for (;;) {
            if (read(endpointFile, buffer, sizeof buffer) < 0 && errno != EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }).detach();
}

void SendEvery(int endpointFile, std::function<std::chrono::milliseconds()> period,
               std::function<Packet()> status) {
    std::thread([endpointFile, period = std::move(period), status = std::move(status)] {
        for (;;) {
            std::this_thread::sleep_for(period());
            Send(endpointFile, status());
        }
    }).detach();
}

void ReportOncePerInterval(int endpointFile, std::chrono::milliseconds interval,
                           std::function<Packet()> status) {
    std::thread([endpointFile, interval, status = std::move(status)] {
        std::optional<Packet> sent;
        std::optional<Packet> sampled;
        auto poll = Clock::now();
        for (;;) {
            std::this_thread::sleep_until(poll);
            const Packet now = status();
            if (sampled && sampled != sent) {
                Send(endpointFile, *sampled);
                sent = sampled;
            }
            sampled = now;
            // The polls keep their grid; those missed while a send waited are skipped.
            poll += interval;
            while (poll < Clock::now()) {
                poll += interval;
            }
        }
    }).detach();
}

} // namespace test_board
