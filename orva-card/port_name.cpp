/*
 * Builds a port's label from its entry in the offered list or, failing that, from its address.
 */
#include "port_name.h"

#include <locale>
#include <sstream>

namespace cli {

std::string PortLabel(std::uint16_t portBase, const std::vector<ports::OfferedPort>& offered) {
    const ports::OfferedPort* port = ports::FindOfferedPort(offered, portBase);
    if (port != nullptr && port->kind != ports::PortKind::Parallel) {
        return "port " + port->listed->device.value_or(port->name);
    }
    std::ostringstream label;
    // The classic locale groups no digits, so the hex address stays in one piece.
    label.imbue(std::locale::classic());
    label << "port 0x" << std::hex << portBase;
    return label.str();
}

} // namespace cli
