#pragma once

#include "com_port.h"
#include "inpout_port.h"
#include "ports/machine_ports.h"

#include <functional>
#include <memory>

namespace ports {

// What the ways to a port learn from Windows, and how they open it: the system itself in the
// programs, a test's double beside it.
struct WindowsPortAccess {
    std::function<InpOutState()> inpOut;
    std::function<std::unique_ptr<reader::PortIo>()> openInpOut;
    std::function<bool(std::uint16_t base)> portInstructions;
    std::function<std::unique_ptr<reader::PortIo>()> openPortInstructions;
    // A COM port, and a reader board on one.
    std::function<Opening(const ListedPort&, std::uint16_t base)> openCom;
    std::function<Opening(const ListedPort&, std::uint16_t base)> openBoard;
};

// Windows's ways to a port, in order: InpOut32's driver, then the processor's port instructions;
// the COM port alone for a serial port and for a reader board. listsParallelPorts: whether
// Windows lists any LPT port.
std::vector<PortWay> WindowsPortWays(const OfferedPort& port, bool listsParallelPorts,
                                     const WindowsPortAccess& system);

WindowsPortAccess ThisWindows();

} // namespace ports
