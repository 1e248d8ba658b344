#include "port_discovery.h"

#include "windows_port.h"
#include "windows_port_list.h"

namespace reader {

std::vector<ListedPort> ListSystemPorts() {
    return ListSetupApiPorts();
}

// Windows refuses the port instructions to programs: only InpOut32's driver opens the way, and
// loading its library touches no register.
AccessFacts ProbeSystemAccess(const OfferedPort&) {
    AccessFacts facts;
    facts.directIo = OpenInpOutPort(InpOutLibrary) != nullptr;
    return facts;
}

} // namespace reader
