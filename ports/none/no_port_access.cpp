#include "ports/machine_ports.h"

namespace ports {

// A system with no port access of ours (FreeBSD, macOS): every read is refused as on a machine
// without a port, so both programs still run there and say so.
const SerialNaming ThisSystemsSerialNaming = SerialNaming::Tty;

PortSystem ThisSystem() {
    return NoListedPorts();
}

} // namespace ports
