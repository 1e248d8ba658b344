#pragma once

#include <cstdint>
#include <vector>

namespace ports {

// Called first thing in main, before any library code runs. Where the process may address ports
// directly (it was started with CAP_SYS_RAWIO), takes that access for the ports at portBases;
// then gives up every capability at once, so that nothing loaded later (a plugin named by an
// environment variable, say) can use them. The access taken stays for the process's life.
// Throws std::runtime_error when the capabilities cannot be given up.
void KeepPortAccessAndDropPrivileges(const std::vector<std::uint16_t>& portBases);

// Whether direct access to the port at portBase, or to any port, was taken at start.
bool HasPortAccessFromStart(std::uint16_t portBase);
bool HasAnyPortAccessFromStart();

// Whether the process had the privilege at start and the kernel still refused the access.
bool KernelRefusedPortAccessAtStart();

} // namespace ports
