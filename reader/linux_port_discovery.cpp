/*
 * Finds out how this user could reach a parallel port on Linux without claiming it. The device
 * node is tried first, and direct I/O is asked about only when that node does not open.
 */
#include "linux_port_discovery.h"

#include "linux_port.h"
#include "port_discovery.h"
#include "reader/parport_discovery.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace reader {

AccessFacts ProbeParportAccess(const OfferedPort& port,
                               const std::function<bool(std::uint16_t)>& directIo) {
    AccessFacts facts;
    // Stays the answer for an unlisted port, one without a node, and an open that fails for
    // reasons other than permission.
    facts.device = DeviceAccess::Missing;
    if (port.listed && port.listed->device) {
        const int fd = ::open(port.listed->device->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            facts.device = DeviceAccess::Opens;
        } else if (errno == EACCES || errno == EPERM) {
            facts.device = DeviceAccess::Denied;
        }
    }
    // A read goes on to direct I/O only when the device cannot be opened.
    facts.directIo = facts.device != DeviceAccess::Opens && directIo(port.base);
    return facts;
}

std::vector<ListedPort> ListSystemPorts() {
    return ListParports();
}

AccessFacts ProbeSystemAccess(const OfferedPort& port) {
    // The port object is dropped at once: only whether one was granted counts.
    return ProbeParportAccess(port,
                              [](std::uint16_t base) { return OpenDirectPort(base) != nullptr; });
}

} // namespace reader
