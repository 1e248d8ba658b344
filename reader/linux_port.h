#pragma once

#include "claim_limit.h"
#include "reader/parport_discovery.h"
#include "reader/port_io.h"

namespace reader {

// The port through a kernel parport device, claimed for as long as the object lives; a busy
// port when another program holds it past the claim's time limit; a port whose every operation
// reports the failure when the claim fails otherwise; nullptr when the device cannot be opened.
std::unique_ptr<PortIo> OpenPpdevPort(const ParportDevice& port, std::uint16_t portBase,
                                      ClaimClock& clock);

// The port's three registers through direct I/O; nullptr unless the access was taken at start
// (see reader/startup_privileges.h).
std::unique_ptr<PortIo> OpenDirectPort(std::uint16_t portBase);

} // namespace reader
