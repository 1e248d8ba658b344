#include "reader/system_port.h"

#include "reader/refused_port.h"

namespace reader {

bool IsOfferedPortBase(std::uint16_t portBase) {
    return portBase == Lpt1Base || portBase == Lpt2Base;
}

std::unique_ptr<PortIo> OpenFirstAvailable(const std::vector<PortAccess>& ways) {
    for (const auto& open : ways) {
        if (auto port = open()) {
            return port;
        }
    }
    return std::make_unique<RefusedPort>();
}

std::unique_ptr<PortIo> OpenOfferedPort(std::uint16_t portBase, const PortOpener& openOffered) {
    if (!IsOfferedPortBase(portBase)) {
        return std::make_unique<RefusedPort>();
    }
    return openOffered(portBase);
}

std::unique_ptr<PortIo> OpenSystemPort(std::uint16_t portBase) {
    return OpenOfferedPort(portBase, OpenPlatformPort);
}

} // namespace reader
