#include "port_discovery.h"

#include "reader/refused_port.h"
#include "reader/system_port.h"

namespace reader {

// A system with no port access of ours (FreeBSD, macOS): it lists no port and every read is
// refused as on a system that grants no access, so both programs still run there and say so.
std::unique_ptr<PortIo> OpenPlatformPort(std::uint16_t) {
    return std::make_unique<RefusedPort>();
}

std::vector<ListedPort> ListSystemPorts() {
    return {};
}

AccessFacts ProbeSystemAccess(const OfferedPort&) {
    return {};
}

} // namespace reader
