#include "commands.h"

#include "port_failure.h"
#include "port_opener.h"

#include "ports/read_signals.h"
#include "reader/line_test.h"

#include <csignal>

namespace cli {

namespace {

// Each line at once: a user watches it while moving a wire.
void PrintLevels(std::ostream& out, const reader::LineLevels& levels) {
    out << reader::LinesText(levels) << '\n' << std::flush;
}

} // namespace

int LinesCommand(const Request& request, System& system) {
    // Caught from before the port opens, so that no signal leaves it unrestored, nor an FTDI
    // board taken from its driver. Ctrl+C is how a watch ends.
    ports::RunCatchingSignals([&](ports::InterruptCatcher& interrupt) {
        UsePort([&] {
            const auto port = OpenerFor(request, system)(request.portBase);
            const reader::LineLevels levels = reader::SetLinesAndReadOutput(
                *port, system.timing, request.portBase, request.reset, request.clock);
            PrintLevels(system.out, levels);
            if (request.watch) {
                reader::WatchOutput(
                    *port, system.timing, request.portBase, levels,
                    [&] { return interrupt.caught(); },
                    [&](const reader::LineLevels& now) { PrintLevels(system.out, now); });
            }
        });
        // Ctrl+C or SIGTERM ends a watch as asked; a hang-up or a closed pipe ends the program.
        const int signal = interrupt.signal();
        return !interrupt.caught() || (request.watch && (signal == SIGINT || signal == SIGTERM));
    });
    return Success;
}

} // namespace cli
