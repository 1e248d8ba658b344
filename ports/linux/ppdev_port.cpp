#include "ppdev_port.h"

#include "linux_time_limit.h"
#include "parport_records.h"
#include "port_registers.h"
#include "ports/stand_in_ports.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ports {

namespace {

[[noreturn]] void FailPortAccess(const char* what) {
    throw std::runtime_error(std::string("Parallel port ") + what +
                             " failed: " + std::strerror(errno));
}

// The kernel's device stands for the port's three registers: data, status and control.
class PpdevPort : public reader::PortIo {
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
        const unsigned long request = offset == DataRegister      ? PPWDATA
                                      : offset == ControlRegister ? PPWCONTROL
                                                                  : 0;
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
        const unsigned long requests[PortRegisterSpan] = {PPRDATA, PPRSTATUS, PPRCONTROL};
        if (offset < 0 || offset >= static_cast<int>(PortRegisterSpan)) {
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

bool HeldByAnotherDriver(const std::string& activeFile) {
    const auto holder = ParportHolder(activeFile);
    return holder && *holder != "none";
}

} // namespace

DeviceAccess ProbeDevice(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return DeviceAccess::Opens;
    }
    return errno == EACCES || errno == EPERM ? DeviceAccess::Denied : DeviceAccess::Missing;
}

Opening ClaimPpdevPort(const std::string& device, const std::string& activeFile,
                       std::uint16_t portBase, std::chrono::milliseconds mayWait) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return {OpenOutcome::Unavailable, nullptr};
    }
    // A claim asked for while the port is held would be queued, and the kernel hands the port
    // to a queued claim when the holder lets go: ask only when nobody holds it.
    if (HeldByAnotherDriver(activeFile)) {
        ::close(fd);
        return {OpenOutcome::Busy, nullptr};
    }
    // The kernel's claim waits for as long as the holder likes and has no option to return at
    // once: the time limit ends the wait with EINTR.
    const LimitedCall claim = CallWithinTimeLimit(mayWait, [fd] { return ::ioctl(fd, PPCLAIM); });
    if (claim.ran && claim.result == 0) {
        return {OpenOutcome::Opened, std::make_unique<PpdevPort>(fd, portBase)};
    }
    // Closing the device withdraws a claim the kernel still has queued for it.
    ::close(fd);
    // EINTR: the wait ran out. ENXIO: an exclusive holder admits no other user of the port.
    if (claim.ran && (claim.error == EINTR || claim.error == ENXIO)) {
        return {OpenOutcome::Busy, nullptr};
    }
    // Direct I/O must not go around the kernel's driver of the port: the failure is the user's
    // to see.
    return {OpenOutcome::Failed,
            std::make_unique<FailedPort>(std::string("Parallel port claim failed: ") +
                                         std::strerror(claim.error))};
}

} // namespace ports
