#pragma once

#include "reader/port_io.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ports {

enum class DirectIo {
    Granted,       // taken at start
    NotGranted,    // the program was started without the capability
    KernelForbids, // no program may have it here: kernel lockdown, or a kernel without ioperm
};

// The kernel's lockdown state, "none [integrity] confidentiality" with the one in force in
// brackets.
constexpr char LockdownFile[] = "/sys/kernel/security/lockdown";

DirectIo DirectIoTo(std::uint16_t portBase, const std::string& lockdownFile = LockdownFile);

// The port's three registers through direct I/O; nullptr unless the access was taken at start
// (see ports/startup_privileges.h).
std::unique_ptr<reader::PortIo> OpenDirectPort(std::uint16_t portBase);

} // namespace ports
