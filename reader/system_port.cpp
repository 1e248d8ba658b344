/*
 * Decides how a port is opened: a base that is not offered gets a port that refuses each
 * operation, and only an offered one reaches the platform's opener.
 */
#include "reader/system_port.h"

#include "reader/refused_port.h"

#include <algorithm>

namespace reader {

std::unique_ptr<PortIo> OpenFirstAvailable(const std::vector<PortAccess>& ways) {
    for (const auto& open : ways) {
        if (auto port = open()) {
            return port;
        }
    }
    // No null here: the failure shows at the first read or write instead.
    return std::make_unique<RefusedPort>();
}

std::unique_ptr<PortIo> OpenOfferedPort(std::uint16_t portBase,
                                        const std::vector<std::uint16_t>& offeredBases,
                                        const PortOpener& openOffered) {
    if (std::find(offeredBases.begin(), offeredBases.end(), portBase) == offeredBases.end()) {
        return std::make_unique<RefusedPort>();
    }
    return openOffered(portBase);
}

std::unique_ptr<PortIo> OpenSystemPort(std::uint16_t portBase) {
    return OpenOfferedPort(portBase, OfferedPortBases(), OpenPlatformPort);
}

} // namespace reader
