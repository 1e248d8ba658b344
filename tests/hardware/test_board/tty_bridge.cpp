/*
 * Copies bytes between a tty and a simulated board with one thread for each direction. The added
 * thread reads the board and writes the tty, while the caller's thread polls the tty and the stop
 * descriptor and hands what arrives to the board. Both use the same non-blocking descriptor, so it
 * is closed only after the thread has been joined.
 */
#include "tty_bridge.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_board {

namespace {

[[noreturn]] void Failed(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A full tty is waited for in steps of 50 ms. Any other error drops the remaining bytes without a
// report.
void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        } else {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, 50);
        }
    }
}

} // namespace

void BridgeTty(const std::string& tty, board_sim::SimulatedBoard& board, int stop) {
    const int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd < 0 || tcgetattr(fd, &settings) != 0) {
        Failed(tty);
    }
    // Raw, or the tty would echo the host's bytes back to it.
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        Failed(tty);
    }
    std::atomic<bool> stopping{false};
    std::thread toHost([&] {
        while (!stopping) {
            WriteAll(fd, board.Read(std::chrono::milliseconds(10)));
        }
    });
    std::cout << "ready " << tty << std::endl;
    for (;;) {
        pollfd files[2] = {{stop, POLLIN, 0}, {fd, POLLIN, 0}};
        // After an interrupted poll, revents still holds the zeros set above, so the round does
        // nothing and polls again.
        if (poll(files, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if (files[0].revents != 0) {
            break;
        }
        if ((files[1].revents & POLLIN) != 0) {
            std::uint8_t bytes[256];
            const ssize_t n = read(fd, bytes, sizeof bytes);
            if (n > 0) {
                board.Write(std::vector<std::uint8_t>(bytes, bytes + n));
            }
        } else if (files[1].revents != 0) {
            // A hang-up: the host went away; the next bytes wait for its return.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    stopping = true;
    toHost.join();
    close(fd);
}

} // namespace test_board
