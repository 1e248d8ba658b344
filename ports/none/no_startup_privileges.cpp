#include "ports/startup_privileges.h"

namespace ports {

// This system gives a program no capabilities to drop, and direct access only through its own
// port driver.
void KeepPortAccessAndDropPrivileges(const std::vector<std::uint16_t>&) {}

bool HasPortAccessFromStart(std::uint16_t) {
    return false;
}

bool HasAnyPortAccessFromStart() {
    return false;
}

bool KernelRefusedPortAccessAtStart() {
    return false;
}

} // namespace ports
