#include "ports/port_changes.h"

namespace ports {

// This system's word of ports that come and go, where it has any, reaches the window in
// messages of its own.
std::unique_ptr<PortChangeSocket> OpenPortChangeSocket() {
    return nullptr;
}

} // namespace ports
