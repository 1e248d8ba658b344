#pragma once

#include "ports/port_assessment.h"

#include <string>
#include <termios.h>
#include <variant>

namespace ports {

// What opening a serial port's device would do for this user now, as far as its node's rights
// tell.
enum class TtyAccess { Opens, Missing, Denied };

// From the node alone: opening a tty moves its lines.
TtyAccess TtyRights(const std::string& device);

// A tty opened for this program alone (TIOCEXCL), non-blocking and without becoming the
// controlling terminal, with its settings as they were; or the opening that says why not: Busy
// while another program holds it exclusively, Unavailable when the device does not open, Failed
// with the step's error.
struct ExclusiveTty {
    int fd = -1;
    termios settings{};
};
std::variant<ExclusiveTty, Opening> OpenExclusiveTty(const std::string& device);

// Ends an exclusive tty whose opening failed at step: errno's words, the claim let go, closed.
Opening FailedTty(int fd, const char* step);

// The serial port's modem lines as the registers at portBase, for as long as the port given
// lives: opened exclusively (TIOCEXCL), without becoming the controlling terminal; its settings
// and the lines' levels are put back when it ends. Busy while another program holds it
// exclusively, Unavailable when the device does not open.
Opening OpenTtyPort(const std::string& device, std::uint16_t portBase);

} // namespace ports
