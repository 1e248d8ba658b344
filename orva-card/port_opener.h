#pragma once

#include "request.h"
#include "system.h"

#include "reader/port_io.h"

namespace cli {

// The port a read or lines opens, with --settle's wait where it is given; for a serial port's
// name that is not there, one that fails as that port would, with the advice to plug it in.
reader::PortOpener OpenerFor(const Request& request, const System& system);

} // namespace cli
