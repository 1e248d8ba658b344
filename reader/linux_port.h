#pragma once

#include "port_io.h"

#include <string>

namespace reader {

// The port through a kernel parport device, claimed for as long as the object lives;
// nullptr when the device cannot be opened or claimed.
std::unique_ptr<PortIo> OpenPpdevPort(const std::string& device, std::uint16_t portBase);

// The port's three registers through direct I/O; nullptr unless the system grants them.
std::unique_ptr<PortIo> OpenDirectPort(std::uint16_t portBase);

} // namespace reader
