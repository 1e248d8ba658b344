#pragma once

#include "bit_bang.h"
#include "board_tty.h"
#include "direct_io_port.h"
#include "parport_records.h"
#include "ports/machine_ports.h"
#include "ppdev_port.h"
#include "serial_records.h"
#include "tty_port.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ports {

// What the ways to a port learn from the kernel, and how they open it: the kernel itself in the
// programs, a test's double beside it.
struct KernelPortAccess {
    std::function<DeviceAccess(const ListedPort&)> device;
    std::function<std::optional<std::string>(const ListedPort&)> holder;
    std::function<DirectIo(std::uint16_t base)> directIo;
    std::function<bool()> parportDriverLoaded;
    std::function<Opening(const ListedPort&, std::uint16_t base, std::chrono::milliseconds mayWait)>
        claimPpdev;
    std::function<std::unique_ptr<reader::PortIo>(std::uint16_t base)> openDirect;
    // A serial port's device, the other program that has it open, and the port itself.
    std::function<TtyAccess(const ListedPort&)> tty;
    std::function<std::optional<std::string>(const ListedPort&)> ttyHolder;
    std::function<Opening(const ListedPort&, std::uint16_t base)> openTty;
    // A reader board on the serial port.
    std::function<Opening(const ListedPort&, std::uint16_t base)> openBoard;
    // The services known to take serial boards that run now: "ModemManager, brltty".
    std::function<std::optional<std::string>()> lineGrabbers;
    // A USB-serial board's USB device, and its chip in bit-bang.
    std::function<TtyAccess(const UsbDevice&)> usbDevice;
    std::function<Opening(const UsbDevice&, const BitBangChip&, std::uint16_t base)> openBitBang;
};

// Linux's ways to a port, in order: the kernel's device (ppdev) for a parallel port it lists, then
// direct I/O; for a serial port its chip's bit-bang where it has one, then the tty; for a reader
// board its tty.
// kernelListsPorts: whether the kernel lists any parallel port at all.
std::vector<PortWay> LinuxPortWays(const OfferedPort& port, bool kernelListsPorts,
                                   const KernelPortAccess& kernel);

// The kernel's own, with its records under procRoot and its devices under deviceRoot.
KernelPortAccess ThisKernel(const std::string& procRoot = ParportRecords,
                            const std::string& deviceRoot = DeviceFolder,
                            const std::string& processRoot = ProcessRecords,
                            const std::string& moduleRoot = ModuleRecords);

} // namespace ports
