#include "ports/startup_privileges.h"

#include "port_registers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/capability.h>

#ifdef ORVA_HAS_DIRECT_IO
#include <sys/io.h>
#endif

namespace ports {

namespace {

std::vector<std::uint16_t>& PortsTaken() {
    static std::vector<std::uint16_t> taken;
    return taken;
}

bool kernelRefused = false;

[[noreturn]] void FailDrop() {
    throw std::runtime_error(std::string("Dropping the start-up privileges failed: ") +
                             std::strerror(errno));
}

class Capabilities {
public:
    Capabilities() : caps_(::cap_get_proc()) {
        if (caps_ == nullptr) {
            FailDrop();
        }
    }
    Capabilities(const Capabilities&) = delete;
    Capabilities& operator=(const Capabilities&) = delete;
    ~Capabilities() { ::cap_free(caps_); }

    bool has(cap_value_t capability, cap_flag_t set) const {
        cap_flag_value_t value = CAP_CLEAR;
        return ::cap_get_flag(caps_, capability, set, &value) == 0 && value == CAP_SET;
    }
    // Makes a permitted capability effective.
    bool raise(cap_value_t capability) {
        return ::cap_set_flag(caps_, CAP_EFFECTIVE, 1, &capability, CAP_SET) == 0 &&
               ::cap_set_proc(caps_) == 0;
    }

private:
    cap_t caps_;
};

void TakePortAccess(const std::vector<std::uint16_t>& portBases) {
#ifdef ORVA_HAS_DIRECT_IO
    Capabilities caps;
    // A file capability given as permitted only (cap_sys_rawio=p) is raised here for the calls.
    if (!caps.has(CAP_SYS_RAWIO, CAP_PERMITTED) || !caps.raise(CAP_SYS_RAWIO)) {
        return;
    }
    for (const std::uint16_t base : portBases) {
        if (::ioperm(base, PortRegisterSpan, 1) == 0) {
            PortsTaken().push_back(base);
        } else {
            // With the capability raised only lockdown, or a kernel without the call, says no.
            kernelRefused = true;
        }
    }
#else
    (void)portBases;
#endif
}

void DropEveryCapability() {
    // Root's children would get every capability back when they start a program; with an empty
    // bounding set they get none. Only a process that may change it (CAP_SETPCAP) has to.
    if (Capabilities().has(CAP_SETPCAP, CAP_EFFECTIVE)) {
        for (cap_value_t capability = 0; capability < static_cast<cap_value_t>(::cap_max_bits());
             ++capability) {
            if (::cap_drop_bound(capability) != 0) {
                FailDrop();
            }
        }
    }
    if (CAP_AMBIENT_SUPPORTED() && ::cap_reset_ambient() != 0) {
        FailDrop();
    }
    const cap_t none = ::cap_init();
    if (none == nullptr) {
        FailDrop();
    }
    const int dropped = ::cap_set_proc(none);
    const int error = errno;
    ::cap_free(none);
    errno = error;
    if (dropped != 0) {
        FailDrop();
    }
}

} // namespace

void KeepPortAccessAndDropPrivileges(const std::vector<std::uint16_t>& portBases) {
    TakePortAccess(portBases);
    DropEveryCapability();
}

bool HasPortAccessFromStart(std::uint16_t portBase) {
    const auto& taken = PortsTaken();
    return std::find(taken.begin(), taken.end(), portBase) != taken.end();
}

bool HasAnyPortAccessFromStart() {
    return !PortsTaken().empty();
}

bool KernelRefusedPortAccessAtStart() {
    return kernelRefused;
}

} // namespace ports
