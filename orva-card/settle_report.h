#pragma once

#include "image_report.h"
#include "request.h"

#include "ports/line_settle.h"
#include "ports/offered_ports.h"
#include "ports/port_assessment.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// The wait a read of an assessed port makes after each change of its lines, and why: none where
// the board's chip clocks the card itself, else what the port's driver needs; nothing for a port
// that can carry no card.
std::optional<ports::LineSettle> AssessedSettle(const ports::PortAssessment& assessment);

// The same for the read asked for, the port assessed where the machine offers it: --settle's
// where it is given.
std::optional<ports::LineSettle> ReadSettle(const Request& request,
                                            const std::optional<ports::PortAssessment>& port);

// "waits 2.5 ms after each change of the lines: ch341-uart reports the lines by interrupt
// every 1 ms"
std::string SettleLine(const ports::LineSettle& settle);

// settle_ms and settle_reason, null where no wait is known.
void AddSettleJson(Json& object, const std::optional<ports::LineSettle>& settle);

} // namespace cli
