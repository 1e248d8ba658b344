#pragma once

#include "ports/machine_ports.h"
#include "reader/port_io.h"
#include "reader/timing.h"

#include <ostream>
#include <string>

namespace cli {

// What the commands take from the world: main wires in the real one, tests their doubles.
struct System {
    reader::PortOpener openPort; // the port at a base address
    reader::Timing& timing;
    std::ostream& out;
    std::ostream& err;
    std::string decimalSeparator;     // the user's locale's, for the texts meant for people
    const ports::MachinePorts& ports; // the ports the machine offers and the ways to each
    bool errIsTerminal = false;       // where a slow read may tell how far it has come
};

// Exit statuses scripts can rely on; diff's two follow cmp.
enum ExitStatus {
    Success = 0,
    ImagesDiffer = 1,
    BadUsage = 2,
    ReadsDisagree = 3,
    FileOrPortError = 4,
};

} // namespace cli
