#pragma once

#include "bit_bang.h"
#include "ports/port_assessment.h"

#include <string>

namespace ports {

// The node of a USB device: "/dev/bus/usb/001/004".
std::string UsbNode(const UsbDevice& device);

// The board's chip in synchronous bit-bang, as the registers at portBase, for as long as the
// port given lives: the kernel's driver lets go of the board while it is open and takes it back
// when it ends, the chip a serial port again. Busy while another program has claimed the board,
// Unavailable when it is gone.
Opening OpenBitBangPort(const UsbDevice& device, const BitBangChip& chip, std::uint16_t portBase);

} // namespace ports
