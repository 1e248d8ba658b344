/*
 * Chooses what opens a port: an opener that refuses, one made for the request's settle, or the
 * system's own.
 */
#include "port_opener.h"

#include "ports/stand_in_ports.h"

#include <memory>

namespace cli {

reader::PortOpener OpenerFor(const Request& request, const System& system) {
    if (request.missingPort) {
        const ports::PortAdvice missing{ports::Cause::NoSuchSerialPort, std::nullopt,
                                        *request.missingPort};
        // missing is captured by value because the opener outlives this call.
        return [missing](std::uint16_t) { return std::make_unique<ports::RefusedPort>(missing); };
    }
    return request.settle ? system.ports.Opener(request.settle) : system.openPort;
}

} // namespace cli
