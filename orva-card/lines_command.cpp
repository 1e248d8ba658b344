#include "commands.h"

#include "interrupt_catcher.h"
#include "port_failure.h"
#include "settle_report.h"

#include "reader/line_test.h"

#include <optional>

namespace cli {

namespace {

// Each line at once: a user watches it while moving a wire.
void PrintLevels(std::ostream& out, const reader::LineLevels& levels) {
    out << reader::LinesText(levels) << '\n' << std::flush;
}

} // namespace

int LinesCommand(const Request& request, System& system) {
    // Caught from before the port opens, so that no Ctrl+C leaves it unrestored.
    std::optional<InterruptCatcher> interrupt;
    if (request.watch) {
        interrupt.emplace();
    }
    UsePort([&] {
        const auto port = OpenerFor(request, system)(request.portBase);
        const reader::LineLevels levels = reader::SetLinesAndReadOutput(
            *port, system.timing, request.portBase, request.reset, request.clock);
        PrintLevels(system.out, levels);
        if (interrupt) {
            reader::WatchOutput(
                *port, system.timing, request.portBase, levels, [&] { return interrupt->caught(); },
                [&](const reader::LineLevels& now) { PrintLevels(system.out, now); });
        }
    });
    return Success;
}

} // namespace cli
