/*
 * Works out how long a read waits after each change of a port's lines, with the reason, and puts
 * it into words or JSON. ReadSettle handles the cases that the request decides and leaves the rest
 * to AssessedSettle, which asks PortSettle last.
 */
#include "settle_report.h"

#include "ports/machine_ports.h"

namespace cli {

std::optional<ports::LineSettle> AssessedSettle(const ports::PortAssessment& assessment) {
    if (assessment.access == ports::PortAccessWay::BitBang) {
        return ports::LineSettle{{}, "the board's chip clocks the card itself, in bit-bang"};
    }
    if (assessment.port.kind == ports::PortKind::Board) {
        return ports::LineSettle{{}, "the reader board clocks the card itself"};
    }
    return ports::PortSettle(assessment.port);
}

std::optional<ports::LineSettle> ReadSettle(const Request& request,
                                            const std::optional<ports::PortAssessment>& port) {
    if (request.demo) {
        return ports::LineSettle{{}, "the demo card answers at once"};
    }
    // No assessment is treated as a parallel port, which also makes the dereferences below valid.
    if (!port || port->port.kind == ports::PortKind::Parallel) {
        return ports::LineSettle{{}, "a parallel port's status register shows the card at once"};
    }
    // --settle counts only for a serial port outside bit-bang; elsewhere the wait is told as if it
    // were not given.
    if (request.settle && port->port.kind == ports::PortKind::Serial &&
        port->access != ports::PortAccessWay::BitBang) {
        return ports::LineSettle{*request.settle, "given with --settle"};
    }
    return AssessedSettle(*port);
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
        // Microseconds to milliseconds: 2500 gives 2.5, and a known wait of none gives 0, not
        // null.
        object["settle_ms"] = static_cast<double>(settle->wait.count()) / 1000.0;
        object["settle_reason"] = settle->reason;
    }
}

} // namespace cli
