#include "direct_io_port.h"

#include "port_registers.h"
#include "ports/startup_privileges.h"

#include <cerrno>
#include <cstdio>

#ifdef ORVA_HAS_DIRECT_IO
#include <sys/io.h>
#endif

namespace ports {

namespace {

#ifdef ORVA_HAS_DIRECT_IO
// The access to the registers was taken at start, while the process still could: it can be taken
// neither again nor back later.
class DirectPort : public reader::PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        ::outb(static_cast<unsigned char>(value), address);
    }
    std::uint16_t ReadPort(std::uint16_t address) override { return ::inw(address); }
};

bool LockedDown(const std::string& lockdownFile) {
    std::FILE* in = std::fopen(lockdownFile.c_str(), "r");
    if (in == nullptr) {
        return false;
    }
    char state[128] = {};
    const bool read = std::fgets(state, sizeof(state), in) != nullptr;
    std::fclose(in);
    return read && std::string(state).find("[none]") == std::string::npos;
}

// Giving up access that the process does not have needs no privilege: only a kernel without the
// call refuses it.
bool KernelHasIoperm(std::uint16_t portBase) {
    return ::ioperm(portBase, PortRegisterSpan, 0) == 0 || errno != ENOSYS;
}
#endif

} // namespace

DirectIo DirectIoTo(std::uint16_t portBase, const std::string& lockdownFile) {
#ifdef ORVA_HAS_DIRECT_IO
    if (HasPortAccessFromStart(portBase)) {
        return DirectIo::Granted;
    }
    if (KernelRefusedPortAccessAtStart() || LockedDown(lockdownFile) ||
        (!HasAnyPortAccessFromStart() && !KernelHasIoperm(portBase))) {
        return DirectIo::KernelForbids;
    }
    return DirectIo::NotGranted;
#else
    (void)portBase;
    (void)lockdownFile;
    return DirectIo::KernelForbids;
#endif
}

std::unique_ptr<reader::PortIo> OpenDirectPort(std::uint16_t portBase) {
#ifdef ORVA_HAS_DIRECT_IO
    if (HasPortAccessFromStart(portBase)) {
        return std::make_unique<DirectPort>();
    }
#else
    (void)portBase;
#endif
    return nullptr;
}

} // namespace ports
