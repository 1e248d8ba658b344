#pragma once

#include "reader/port_io.h"
#include "reader/port_report.h"

namespace reader {

// Opens through open; a refused or busy port then fails with the advice that the ports'
// report gives for that port.
PortOpener WithPortAdvice(PortOpener open, PortSystem ports);

} // namespace reader
