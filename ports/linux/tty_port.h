#pragma once

#include "ports/port_assessment.h"

#include <string>

namespace ports {

// What opening a serial port's device would do for this user now, as far as its node's rights
// tell.
enum class TtyAccess { Opens, Missing, Denied };

// From the node alone: opening a tty moves its lines.
TtyAccess TtyRights(const std::string& device);

// The serial port's modem lines as the registers at portBase, for as long as the port given
// lives: opened exclusively (TIOCEXCL), without becoming the controlling terminal; its settings
// and the lines' levels are put back when it ends. Busy while another program holds it
// exclusively, Unavailable when the device does not open.
Opening OpenTtyPort(const std::string& device, std::uint16_t portBase);

} // namespace ports
