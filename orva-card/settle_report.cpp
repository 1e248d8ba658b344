#include "settle_report.h"

#include "ports/machine_ports.h"

namespace cli {

std::optional<ports::LineSettle> ReadSettle(const Request& request,
                                            const std::vector<ports::OfferedPort>& offered) {
    if (request.demo) {
        return ports::LineSettle{{}, "the demo card answers at once"};
    }
    const ports::OfferedPort* port = ports::FindOfferedPort(offered, request.portBase);
    if (port == nullptr || port->kind != ports::PortKind::Serial) {
        return ports::LineSettle{{}, "a parallel port's status register shows the card at once"};
    }
    if (request.settle) {
        return ports::LineSettle{*request.settle, "given with --settle"};
    }
    return ports::PortSettle(*port);
}

std::string SettleLine(const ports::LineSettle& settle) {
    if (settle.wait.count() == 0) {
        return "no wait after a change of the lines: " + settle.reason;
    }
    return "waits " + ports::MillisecondsText(settle.wait) +
           " after each change of the lines: " + settle.reason;
}

void AddSettleJson(Json& object, const std::optional<ports::LineSettle>& settle) {
    object["settle_ms"] = nullptr;
    object["settle_reason"] = nullptr;
    if (settle) {
        object["settle_ms"] = static_cast<double>(settle->wait.count()) / 1000.0;
        object["settle_reason"] = settle->reason;
    }
}

reader::PortOpener OpenerFor(const Request& request, const System& system) {
    return request.settle ? system.ports.Opener(request.settle) : system.openPort;
}

} // namespace cli
