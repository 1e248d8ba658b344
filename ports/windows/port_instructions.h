#pragma once

#include "reader/port_io.h"

#include <cstdint>
#include <memory>

namespace ports {

// The port through the processor's own port instructions. Each runs guarded: where the system
// does not grant them, the operation throws PrivilegedInstruction and nothing has changed.
// nullptr on processors without port instructions.
std::unique_ptr<reader::PortIo> OpenPortInstructions();

// Whether the system grants them at the port: one guarded read of its status register, which
// changes nothing on the port or the card.
bool PortInstructionsGranted(std::uint16_t portBase);

} // namespace ports
