#include "ports/read_signals.h"

#include <csignal>

namespace ports {

// Ctrl+Break and a closed console come as SIGBREAK.
std::vector<int> ReadEndingSignals() {
    return {SIGINT, SIGTERM, SIGBREAK};
}

} // namespace ports
