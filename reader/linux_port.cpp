#include "linux_port.h"

#include "linux_time_limit.h"
#include "reader/refused_port.h"
#include "reader/startup_privileges.h"
#include "reader/system_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define ORVA_HAS_DIRECT_IO 1
#endif

namespace reader {

namespace {

[[noreturn]] void FailPortAccess(const char* what) {
    throw std::runtime_error(std::string("Parallel port ") + what +
                             " failed: " + std::strerror(errno));
}

// The kernel's device stands for the port's three registers: data, status and control.
class PpdevPort : public PortIo {
public:
    PpdevPort(int fd, std::uint16_t portBase) : fd_(fd), base_(portBase) {}
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;
    ~PpdevPort() override {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        unsigned char byte = static_cast<unsigned char>(value);
        const int offset = address - base_;
        // The status register cannot be written; other addresses are not this port's.
        const unsigned long request = offset == 0 ? PPWDATA : offset == 2 ? PPWCONTROL : 0;
        if (request != 0 && ::ioctl(fd_, request, &byte) != 0) {
            FailPortAccess("write");
        }
    }

    // As a 16-bit input: the register at the address, then the next one in the high byte.
    std::uint16_t ReadPort(std::uint16_t address) override {
        const int offset = address - base_;
        return static_cast<std::uint16_t>(readRegister(offset) | readRegister(offset + 1) << 8);
    }

private:
    unsigned char readRegister(int offset) {
        const unsigned long requests[] = {PPRDATA, PPRSTATUS, PPRCONTROL};
        if (offset < 0 || offset > 2) {
            return 0xFF;
        }
        unsigned char byte = 0;
        if (::ioctl(fd_, requests[offset], &byte) != 0) {
            FailPortAccess("read");
        }
        return byte;
    }

    int fd_;
    std::uint16_t base_;
};

#ifdef ORVA_HAS_DIRECT_IO
// The access to the registers was taken at start, while the process still could: it can be taken
// neither again nor back later.
class DirectPort : public PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        ::outb(static_cast<unsigned char>(value), address);
    }
    std::uint16_t ReadPort(std::uint16_t address) override { return ::inw(address); }
};
#endif

// Stands in for a port whose claim failed in a way no busy holder explains: the failure is the
// user's to see, and direct I/O must not go around the kernel's driver of the port.
class FailedClaimPort : public PortIo {
public:
    explicit FailedClaimPort(int error)
        : message_(std::string("Parallel port claim failed: ") + std::strerror(error)) {}
    void WritePort(std::uint16_t, std::uint16_t) override { throw std::runtime_error(message_); }
    std::uint16_t ReadPort(std::uint16_t) override { throw std::runtime_error(message_); }

private:
    std::string message_;
};

bool HeldByAnotherDriver(const std::string& activeFile) {
    const auto holder = ParportHolder(activeFile);
    return holder && *holder != "none";
}

ClaimOutcome TryClaim(const ParportDevice& port, std::chrono::milliseconds mayWait, int& claimed,
                      int& failure) {
    const int fd = ::open(port.device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return ClaimOutcome::Unavailable;
    }
    // A claim asked for while the port is held would be queued, and the kernel hands the port
    // to a queued claim when the holder lets go: ask only when nobody holds it.
    if (HeldByAnotherDriver(port.activeFile)) {
        ::close(fd);
        return ClaimOutcome::Busy;
    }
    // The kernel's claim waits for as long as the holder likes and has no option to return at
    // once: the time limit ends the wait with EINTR.
    const LimitedCall claim = CallWithinTimeLimit(mayWait, [fd] { return ::ioctl(fd, PPCLAIM); });
    if (claim.ran && claim.result == 0) {
        claimed = fd;
        return ClaimOutcome::Claimed;
    }
    // Closing the device withdraws a claim the kernel still has queued for it.
    ::close(fd);
    // EINTR: the wait ran out. ENXIO: an exclusive holder admits no other user of the port.
    if (claim.ran && (claim.error == EINTR || claim.error == ENXIO)) {
        return ClaimOutcome::Busy;
    }
    failure = claim.error;
    return ClaimOutcome::Failed;
}

} // namespace

std::unique_ptr<PortIo> OpenPpdevPort(const ParportDevice& port, std::uint16_t portBase,
                                      ClaimClock& clock) {
    int fd = -1;
    int failure = 0;
    const ClaimOutcome outcome = ClaimWithinLimit(
        [&](std::chrono::milliseconds mayWait) { return TryClaim(port, mayWait, fd, failure); },
        clock);
    if (outcome == ClaimOutcome::Claimed) {
        return std::make_unique<PpdevPort>(fd, portBase);
    }
    if (outcome == ClaimOutcome::Failed) {
        return std::make_unique<FailedClaimPort>(failure);
    }
    // A busy port is another driver's: direct I/O must not go around it.
    return outcome == ClaimOutcome::Busy ? std::make_unique<BusyPort>() : nullptr;
}

std::unique_ptr<PortIo> OpenDirectPort(std::uint16_t portBase) {
#ifdef ORVA_HAS_DIRECT_IO
    if (HasPortAccessFromStart(portBase)) {
        return std::make_unique<DirectPort>();
    }
#else
    (void)portBase;
#endif
    return nullptr;
}

std::unique_ptr<PortIo> OpenPlatformPort(std::uint16_t portBase) {
    return OpenFirstAvailable({
        [portBase]() -> std::unique_ptr<PortIo> {
            const auto device = FindParportDevice(portBase);
            SteadyClaimClock clock;
            return device ? OpenPpdevPort(*device, portBase, clock) : nullptr;
        },
        [portBase] { return OpenDirectPort(portBase); },
    });
}

} // namespace reader
