#include "ports/read_signals.h"

#include <csignal>

namespace ports {

// SIGPIPE too: `lines --watch | head -1` ends the pipe under a bit-bang read.
std::vector<int> ReadEndingSignals() {
    return {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
}

} // namespace ports
