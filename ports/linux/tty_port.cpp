/*
 * Opens a serial device for this process alone and drives its modem lines. OpenExclusiveTty opens
 * and claims the tty and saves its settings, OpenTtyPort adds the state of the lines, and
 * TtyModemLines then owns the descriptor and puts both back when destroyed. Until that handover, a
 * failing step goes through FailedTty, which closes the descriptor and returns a port that carries
 * the message.
 */
#include "tty_port.h"

#include "modem_lines.h"
#include "ports/port_error.h"
#include "ports/stand_in_ports.h"
#include "serial_lines_port.h"
#include "serial_records.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ports {

namespace {

// O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the tty from
// becoming this process's controlling terminal.
constexpr int Flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

int KernelBits(unsigned lines) {
    return ((lines & Dtr) != 0 ? TIOCM_DTR : 0) | ((lines & Rts) != 0 ? TIOCM_RTS : 0);
}

[[noreturn]] void FailLines(const char* what) {
    // The text of errno is taken first, because RunningLineGrabbers opens files and may change it.
    const std::string message = SerialPortFailure(what, std::strerror(errno));
    throw PortFailed(message, {Cause::SerialPortFails, std::nullopt, RunningLineGrabbers()});
}

// The tty's modem-control calls: TIOCMBIS and TIOCMBIC move only the lines they are given.
class TtyModemLines : public ModemLines {
public:
    TtyModemLines(int fd, const termios& settings, int lines)
        : fd_(fd), settings_(settings), lines_(lines) {}
    TtyModemLines(const TtyModemLines&) = delete;
    TtyModemLines& operator=(const TtyModemLines&) = delete;
    ~TtyModemLines() override {
        // With DTR on and RTS off at opening, raise holds only TIOCM_DTR and lower only TIOCM_RTS.
        // Two calls are needed, as each moves lines in one direction.
        int raise = lines_ & (TIOCM_DTR | TIOCM_RTS);
        int lower = ~lines_ & (TIOCM_DTR | TIOCM_RTS);
        ::ioctl(fd_, TIOCMBIS, &raise);
        ::ioctl(fd_, TIOCMBIC, &lower);
        ::tcsetattr(fd_, TCSANOW, &settings_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    void Assert(unsigned lines) override { set(TIOCMBIS, lines); }
    void Deassert(unsigned lines) override { set(TIOCMBIC, lines); }
    unsigned AssertedInputs() override {
        int bits = 0;
        if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
            FailLines("read");
        }
        return (bits & TIOCM_CTS) != 0 ? Cts : 0u;
    }

private:
    void set(unsigned long request, unsigned lines) {
        int bits = KernelBits(lines);
        if (::ioctl(fd_, request, &bits) != 0) {
            FailLines("write");
        }
    }

    int fd_;
    termios settings_;
    int lines_;
};

} // namespace

TtyAccess TtyRights(const std::string& device) {
    // As this process's own user and groups, which the start may have changed.
    if (::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
        return TtyAccess::Opens;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS ? TtyAccess::Denied
                                                               : TtyAccess::Missing;
}

std::variant<ExclusiveTty, Opening> OpenExclusiveTty(const std::string& device) {
    const int fd = ::open(device.c_str(), Flags);
    if (fd < 0) {
        // EBUSY is what open gives when another process has claimed the tty with TIOCEXCL.
        return Opening{errno == EBUSY ? OpenOutcome::Busy : OpenOutcome::Unavailable, nullptr};
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        return FailedTty(fd, "claim");
    }
    ExclusiveTty tty{fd, {}};
    if (::tcgetattr(fd, &tty.settings) != 0) {
        return FailedTty(fd, "open");
    }
    return tty;
}

Opening FailedTty(int fd, const char* step) {
    // The message is built before ioctl and close, which may overwrite the errno of the failed
    // step.
    const std::string message = SerialPortFailure(step, std::strerror(errno));
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return {OpenOutcome::Failed, std::make_unique<FailedPort>(message)};
}

Opening OpenTtyPort(const std::string& device, std::uint16_t portBase) {
    auto opened = OpenExclusiveTty(device);
    if (auto* failed = std::get_if<Opening>(&opened)) {
        return std::move(*failed);
    }
    const ExclusiveTty tty = std::get<ExclusiveTty>(opened);
    // The lines are read before anything here moves them, so the destructor can restore the state
    // found at opening.
    int lines = 0;
    if (::ioctl(tty.fd, TIOCMGET, &lines) != 0) {
        return FailedTty(tty.fd, "open");
    }
    return {OpenOutcome::Opened,
            std::make_unique<SerialLinesPort>(
                std::make_unique<TtyModemLines>(tty.fd, tty.settings, lines), portBase)};
}

} // namespace ports
