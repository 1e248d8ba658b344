#pragma once

#include "ports/port_assessment.h"

#include <cstdint>
#include <string>

namespace ports {

// A reader board on the tty device, as the registers at portBase, for as long as the port given
// lives: opened exclusively, raw at the board's speed. HUPCL is left off, so that closing the
// tty keeps DTR raised and the next open does not reset the board again; an open while HUPCL
// was on may have reset it. name is the port's for the messages. Busy while another program
// holds the tty exclusively, Unavailable when the device does not open.
Opening OpenBoardTty(const std::string& device, const std::string& name, std::uint16_t portBase);

} // namespace ports
