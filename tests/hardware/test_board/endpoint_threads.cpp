#include "endpoint_threads.h"

#include <cerrno>
#include <csignal>
#include <optional>
#include <pthread.h>
#include <unistd.h>

namespace test_board {

namespace {

using Clock = std::chrono::steady_clock;

// The signal that interrupts a worker's wait in an endpoint file; its handler does nothing, and
// it is set up without SA_RESTART, so that the read or write returns EINTR.
constexpr int WakeSignal = SIGUSR1;

void Woken(int) {}

// Sends one packet: a write of an IN endpoint returns once the host has read it, and while no
// transfer is asked for (the port is closed) it waits. One that fails (the host is gone) is
// tried again a little later. False once the workers stop.
bool Send(const EndpointWorkers& workers, int endpointFile, const Packet& packet) {
    while (!workers.Stopping()) {
        if (write(endpointFile, packet.data(), packet.size()) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

} // namespace

EndpointWorkers::EndpointWorkers() {
    struct sigaction action {};
    action.sa_handler = Woken;
    sigemptyset(&action.sa_mask);
    sigaction(WakeSignal, &action, nullptr);
}

EndpointWorkers::~EndpointWorkers() {
    Stop();
}

void EndpointWorkers::Run(std::function<void()> work) {
    ++running_;
    threads_.emplace_back([this, work = std::move(work)] {
        work();
        --running_;
    });
}

void EndpointWorkers::Stop() {
    stopping_ = true;
    // A signal sent just before a worker enters its wait is lost, so it is sent again until all
    // have seen that they stop.
    while (running_ > 0) {
        for (std::thread& thread : threads_) {
            pthread_kill(thread.native_handle(), WakeSignal);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    stopping_ = false;
}

void DiscardWrites(EndpointWorkers& workers, int endpointFile) {
    workers.Run([&workers, endpointFile] {
        std::uint8_t buffer[512];
        while (!workers.Stopping()) {
            if (read(endpointFile, buffer, sizeof buffer) < 0 && errno != EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
}

void TakeWrites(EndpointWorkers& workers, int endpointFile, std::size_t maxPacket,
                std::function<bool()> room, std::function<void(const Packet&)> take) {
    workers.Run(
        [&workers, endpointFile, maxPacket, room = std::move(room), take = std::move(take)] {
            // A read of one packet's size ends with each packet; a longer one would wait for a
            // short packet that a host writing whole packets never sends.
            Packet buffer(maxPacket);
            while (!workers.Stopping()) {
                if (!room()) {
                    continue;
                }
                const ssize_t got = read(endpointFile, buffer.data(), buffer.size());
                if (got >= 0) {
                    take(Packet(buffer.begin(), buffer.begin() + got));
                } else if (errno != EINTR) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
        });
}

void SendPackets(EndpointWorkers& workers, int endpointFile,
                 std::function<std::optional<Packet>()> next) {
    workers.Run([&workers, endpointFile, next = std::move(next)] {
        while (!workers.Stopping()) {
            if (const auto packet = next()) {
                if (!Send(workers, endpointFile, *packet)) {
                    return;
                }
            }
        }
    });
}

void ReportOncePerInterval(EndpointWorkers& workers, int endpointFile,
                           std::chrono::milliseconds interval, std::function<Packet()> status) {
    workers.Run([&workers, endpointFile, interval, status = std::move(status)] {
        std::optional<Packet> sent;
        std::optional<Packet> sampled;
        auto poll = Clock::now();
        while (!workers.Stopping()) {
            std::this_thread::sleep_until(poll);
            const Packet now = status();
            if (sampled && sampled != sent) {
                if (!Send(workers, endpointFile, *sampled)) {
                    return;
                }
                sent = sampled;
            }
            sampled = now;
            // The polls keep their grid; those missed while a send waited are skipped.
            poll += interval;
            while (poll < Clock::now()) {
                poll += interval;
            }
        }
    });
}

} // namespace test_board
