#pragma once

#include "reader/offered_ports.h"
#include "reader/port_io.h"

#include <functional>
#include <vector>

namespace reader {

using PortAccess = std::function<std::unique_ptr<PortIo>()>;

// The first way of access that works, or a refused port when none does.
std::unique_ptr<PortIo> OpenFirstAvailable(const std::vector<PortAccess>& ways);

// Opens a port through openOffered only when portBase is one of the offered bases; any other
// address (0 before activation, say) is refused before anything touches it.
std::unique_ptr<PortIo> OpenOfferedPort(std::uint16_t portBase,
                                        const std::vector<std::uint16_t>& offeredBases,
                                        const PortOpener& openOffered);

// This system's own ways to the port at portBase (one file per system).
std::unique_ptr<PortIo> OpenPlatformPort(std::uint16_t portBase);

// The real parallel port at portBase, when this machine offers it, by whatever means this
// system grants.
std::unique_ptr<PortIo> OpenSystemPort(std::uint16_t portBase);

} // namespace reader
