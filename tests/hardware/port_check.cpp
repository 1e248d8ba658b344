// The guest's helper for the port checks: it plays the other program on the port, reads the
// port's registers behind the reader's back and switches a UART's loopback on.
//   orva-port-check hold DEVICE shared|exclusive SECONDS   claim, write 0x55, hold, report
//   orva-port-check data DEVICE [VALUE]                     read (or write) the data register
//   orva-port-check tty-hold DEVICE SECONDS                 hold a serial port exclusively
//   orva-port-check tty-loop DEVICE                         a UART's lines looped back inside it
//   orva-port-check clock                                   a monotonic clock in milliseconds
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int PortError = 4;
constexpr unsigned char HolderPattern = 0x55;
// The kernel's loopback bit among the modem-control lines (asm-generic/termios.h), which the C
// library's headers leave out and which cannot be included beside them.
constexpr int ModemLoopback = 0x8000;

int Fail(const std::string& what) {
    std::fprintf(stderr, "orva-port-check: %s: %s\n", what.c_str(), std::strerror(errno));
    return PortError;
}

int OpenDevice(const std::string& device) {
    return ::open(device.c_str(), O_RDWR | O_CLOEXEC);
}

int Hold(const std::string& device, const std::string& mode, int seconds) {
    const int fd = OpenDevice(device);
    if (fd < 0) {
        return Fail("open " + device);
    }
    if (mode == "exclusive" && ::ioctl(fd, PPEXCL) != 0) {
        return Fail("PPEXCL");
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        return Fail("PPCLAIM");
    }
    unsigned char data = HolderPattern;
    if (::ioctl(fd, PPWDATA, &data) != 0) {
        return Fail("PPWDATA");
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Still the holder's pattern unless someone went around the claim.
    if (::ioctl(fd, PPRDATA, &data) != 0) {
        return Fail("PPRDATA");
    }
    std::printf("data-after %02X\n", data);
    if (::ioctl(fd, PPRELEASE) != 0) {
        return Fail("PPRELEASE");
    }
    ::close(fd);
    std::printf("released\n");
    return 0;
}

int Data(const std::string& device, const char* value) {
    const int fd = OpenDevice(device);
    if (fd < 0) {
        return Fail("open " + device);
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        return Fail("PPCLAIM");
    }
    unsigned char data = value ? static_cast<unsigned char>(std::strtoul(value, nullptr, 16)) : 0;
    if (::ioctl(fd, value ? PPWDATA : PPRDATA, &data) != 0) {
        return Fail("data register");
    }
    if (!value) {
        std::printf("%02X\n", data);
    }
    ::ioctl(fd, PPRELEASE);
    ::close(fd);
    return 0;
}

int OpenTty(const std::string& device) {
    return ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// As another program that keeps a serial port to itself: a user who opens it now gets EBUSY.
int HoldTty(const std::string& device, int seconds) {
    const int fd = OpenTty(device);
    if (fd < 0) {
        return Fail("open " + device);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        return Fail("TIOCEXCL");
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    ::close(fd);
    std::printf("released\n");
    return 0;
}

// The UART's own loopback: its RTS comes back as CTS and DTR as DSR. The UART keeps it after
// the port is closed, so that a later open reads it so.
int LoopTty(const std::string& device) {
    const int fd = OpenTty(device);
    if (fd < 0) {
        return Fail("open " + device);
    }
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) {
        return Fail("TIOCMGET");
    }
    lines |= ModemLoopback;
    if (::ioctl(fd, TIOCMSET, &lines) != 0) {
        return Fail("TIOCMSET");
    }
    ::close(fd);
    return 0;
}

long long ClockMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && argc == 5) {
        return Hold(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (command == "data" && (argc == 3 || argc == 4)) {
        return Data(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    if (command == "tty-hold" && argc == 4) {
        return HoldTty(argv[2], std::atoi(argv[3]));
    }
    if (command == "tty-loop" && argc == 3) {
        return LoopTty(argv[2]);
    }
    if (command == "clock" && argc == 2) {
        std::printf("%lld\n", ClockMilliseconds());
        return 0;
    }
    std::fprintf(stderr, "usage: orva-port-check hold|data|tty-hold|tty-loop|clock ...\n");
    return 2;
}
