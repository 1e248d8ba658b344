#include "linux_port.h"

#include "parport_discovery.h"
#include "system_port.h"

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

class PpdevPort : public PortIo {
public:
    explicit PpdevPort(int fd) : fd_(fd) {}
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;
    ~PpdevPort() override {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }

    // The device knows its own registers, so the address only selects which one.
    void WritePort(std::uint16_t, std::uint16_t value) override {
        unsigned char data = static_cast<unsigned char>(value);
        if (::ioctl(fd_, PPWDATA, &data) != 0) {
            FailPortAccess("write");
        }
    }

    std::uint16_t ReadPort(std::uint16_t) override {
        unsigned char status = 0;
        unsigned char control = 0;
        if (::ioctl(fd_, PPRSTATUS, &status) != 0 || ::ioctl(fd_, PPRCONTROL, &control) != 0) {
            FailPortAccess("read");
        }
        return static_cast<std::uint16_t>(status | control << 8);
    }

private:
    int fd_;
};

#ifdef ORVA_HAS_DIRECT_IO
constexpr unsigned long RegisterCount = 3;

class DirectPort : public PortIo {
public:
    explicit DirectPort(std::uint16_t portBase) : base_(portBase) {}
    DirectPort(const DirectPort&) = delete;
    DirectPort& operator=(const DirectPort&) = delete;
    ~DirectPort() override { ::ioperm(base_, RegisterCount, 0); }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        ::outb(static_cast<unsigned char>(value), address);
    }
    std::uint16_t ReadPort(std::uint16_t address) override { return ::inw(address); }

private:
    std::uint16_t base_;
};
#endif

} // namespace

std::unique_ptr<PortIo> OpenPpdevPort(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PpdevPort>(fd);
}

std::unique_ptr<PortIo> OpenDirectPort(std::uint16_t portBase) {
#ifdef ORVA_HAS_DIRECT_IO
    if (::ioperm(portBase, RegisterCount, 1) == 0) {
        return std::make_unique<DirectPort>(portBase);
    }
#else
    (void)portBase;
#endif
    return nullptr;
}

std::unique_ptr<PortIo> OpenSystemPort(std::uint16_t portBase) {
    return OpenFirstAvailable({
        [portBase]() -> std::unique_ptr<PortIo> {
            const auto device = FindParportDevice(portBase);
            return device ? OpenPpdevPort(*device) : nullptr;
        },
        [portBase] { return OpenDirectPort(portBase); },
    });
}

} // namespace reader
