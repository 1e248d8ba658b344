/*
 * Opens a serial tty for a reader board and carries bytes over it for the BoardPort built on top.
 * OpenBoardTty takes the exclusive tty, switches it to raw mode at 500000 baud and hands
 * descriptor and earlier settings to a BoardLink, whose destructor restores and closes them.
 * Sending and receiving both wait in poll, and their I/O errors leave as PortFailed, whereas a
 * failed open is returned as an Opening.
 */
#include "board_tty.h"

#include "board_port.h"
#include "serial_lines_port.h"
#include "tty_port.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ports {

namespace {

// The speed is set through the constant B500000, which cannot follow a change to BoardBaudRate, so
// a mismatch stops the build.
static_assert(BoardBaudRate == 500000, "the tty's speed below is the board's");

[[noreturn]] void Fail(const char* step, const std::string& reason) {
    throw PortFailed(SerialPortFailure(step, reason), {Cause::SerialPortFails});
}

// The cast drops fractions, so one is added to keep poll from waking early and spinning: 2.4 ms
// left gives 3, and 5 ms past gives -4, clamped to 0. A wait cut at 60000 is resumed by the loop
// in Receive.
int MillisecondsTo(BoardLink::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BoardLink::Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count() + 1, 0, 60000));
}

class BoardTty : public BoardLink {
public:
    BoardTty(int fd, const termios& settings, bool mayHaveReset)
        : fd_(fd), settings_(settings), mayHaveReset_(mayHaveReset) {}
    BoardTty(const BoardTty&) = delete;
    BoardTty& operator=(const BoardTty&) = delete;
    // The tty's settings put back, but for HUPCL.
    ~BoardTty() override {
        settings_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        ::tcsetattr(fd_, TCSANOW, &settings_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    void Send(const std::vector<std::uint8_t>& bytes) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t wrote = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
            if (wrote >= 0) {
                sent += static_cast<std::size_t>(wrote);
                continue;
            }
            if (errno != EAGAIN && errno != EINTR) {
                Fail("write", std::strerror(errno));
            }
            // The one-second limit is on a single wait for room, not on the whole send; an
            // interrupted poll just leads to another write.
            pollfd ready{fd_, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) == 0) {
                Fail("write", "the board takes nothing");
            }
        }
    }

    // Returns the first bytes to come, at most 512, so a longer answer takes several calls. Empty
    // means the deadline passed; even a past deadline gets one poll, so waiting input is still
    // read.
    std::vector<std::uint8_t> Receive(Clock::time_point deadline) override {
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, MillisecondsTo(deadline));
            if (polled < 0 && errno != EINTR) {
                Fail("read", std::strerror(errno));
            }
            if (polled > 0) {
                std::vector<std::uint8_t> bytes(512);
                const ssize_t got = ::read(fd_, bytes.data(), bytes.size());
                // A tty whose device is gone reads as its end, or fails.
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                    Fail("read", got == 0 ? "the board is gone" : std::strerror(errno));
                }
                if (got > 0) {
                    bytes.resize(static_cast<std::size_t>(got));
                    return bytes;
                }
            }
            if (Clock::now() >= deadline) {
                return {};
            }
        }
    }

    void DropInput() override { ::tcflush(fd_, TCIFLUSH); }
    bool OpenMayHaveReset() const override { return mayHaveReset_; }

private:
    int fd_;
    termios settings_;
    bool mayHaveReset_;
};

} // namespace

Opening OpenBoardTty(const std::string& device, const std::string& name, std::uint16_t portBase) {
    auto opened = OpenExclusiveTty(device);
    if (auto* failed = std::get_if<Opening>(&opened)) {
        return std::move(*failed);
    }
    const auto [fd, settings] = std::get<ExclusiveTty>(opened);
    // The open raised DTR: a reset where the last close had dropped it.
    const bool mayHaveReset = (settings.c_cflag & HUPCL) != 0;
    termios raw = settings;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS | CSTOPB);
    // With both at zero a read never waits for bytes, leaving the timing to poll in Receive.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::cfsetispeed(&raw, B500000) != 0 || ::cfsetospeed(&raw, B500000) != 0 ||
        ::tcsetattr(fd, TCSANOW, &raw) != 0) {
        return FailedTty(fd, "open");
    }
    return {OpenOutcome::Opened,
            std::make_unique<BoardPort>(std::make_unique<BoardTty>(fd, settings, mayHaveReset),
                                        name, portBase)};
}

} // namespace ports
