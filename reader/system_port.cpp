#include "system_port.h"

#include "refused_port.h"

namespace reader {

std::unique_ptr<PortIo> OpenFirstAvailable(const std::vector<PortAccess>& ways) {
    for (const auto& open : ways) {
        if (auto port = open()) {
            return port;
        }
    }
    return std::make_unique<RefusedPort>();
}

} // namespace reader
