#pragma once

#include "port_io.h"

#include <functional>
#include <vector>

namespace reader {

using PortAccess = std::function<std::unique_ptr<PortIo>()>;

// The first way of access that works, or a refused port when none does.
std::unique_ptr<PortIo> OpenFirstAvailable(const std::vector<PortAccess>& ways);

// The real parallel port at portBase, by whatever means this system grants.
std::unique_ptr<PortIo> OpenSystemPort(std::uint16_t portBase);

} // namespace reader
