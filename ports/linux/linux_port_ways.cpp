#include "linux_port_ways.h"

#include "ftdi_bit_bang_port.h"

namespace ports {

namespace {

PortWay PpdevWay(const ListedPort& listed, std::uint16_t base, const KernelPortAccess& kernel) {
    PortWay way;
    way.access = PortAccessWay::Ppdev;
    way.assess = [listed, &kernel]() -> WayAnswer {
        // The kernel's record of a holder comes first: the device may open for us or not, and
        // the holder forbids the later ways alike.
        const std::optional<std::string> holder = kernel.holder(listed);
        if (holder && *holder != "none") {
            const Cause cause =
                *holder == "lp" ? Cause::HeldByPrinterDriver : Cause::HeldByAnotherProgram;
            return {PortState::Busy, {cause, holder}};
        }
        switch (kernel.device(listed)) {
        case DeviceAccess::Opens:
            return {PortState::Ready, {}};
        case DeviceAccess::Denied:
            return {PortState::Refused, {Cause::NotInGroupLp, std::nullopt}};
        case DeviceAccess::Missing:
            break;
        }
        return {PortState::Refused, {Cause::NoDeviceNodes, std::nullopt}};
    };
    way.open = [listed, base, &kernel](std::chrono::milliseconds mayWait) {
        return kernel.claimPpdev(listed, base, mayWait);
    };
    return way;
}

// Why direct I/O is refused, as the user can act on it: for a port the kernel does not list,
// most likely that there is no port.
Cause DirectIoRefusal(DirectIo directIo, bool listed, bool kernelListsPorts,
                      const KernelPortAccess& kernel) {
    if (!listed && !kernelListsPorts) {
        return kernel.parportDriverLoaded() ? Cause::NoParallelPort : Cause::NoPortDriver;
    }
    if (directIo == DirectIo::KernelForbids) {
        return Cause::DirectIoImpossible;
    }
    return listed ? Cause::NoRawIoCapability : Cause::NoPortAtAddress;
}

PortWay DirectWay(const OfferedPort& port, bool kernelListsPorts, const KernelPortAccess& kernel) {
    PortWay way;
    way.access = PortAccessWay::Direct;
    const std::uint16_t base = port.base;
    const bool listed = port.listed.has_value();
    way.assess = [base, listed, kernelListsPorts, &kernel]() -> WayAnswer {
        const DirectIo directIo = kernel.directIo(base);
        if (directIo == DirectIo::Granted) {
            return {PortState::Ready, {}};
        }
        return {PortState::Refused,
                {DirectIoRefusal(directIo, listed, kernelListsPorts, kernel), std::nullopt}};
    };
    way.open = [base, &kernel](std::chrono::milliseconds) {
        return OpeningOf(kernel.openDirect(base));
    };
    return way;
}

// Why a serial port's tty is refused, judged without opening it: an open would raise DTR and
// RTS, and the last close drop them. A read learns of an exclusive holder out of sight.
std::optional<WayAnswer> RefusedTty(const ListedPort& listed, const KernelPortAccess& kernel) {
    if (!listed.device) {
        return WayAnswer{PortState::Refused, {Cause::NoSerialDevice, std::nullopt}};
    }
    switch (kernel.tty(listed)) {
    case TtyAccess::Opens:
        return std::nullopt;
    case TtyAccess::Denied:
        return WayAnswer{PortState::Refused, {Cause::NotInGroupDialout, std::nullopt}};
    case TtyAccess::Missing:
        break;
    }
    return WayAnswer{PortState::Refused, {Cause::NoSerialDevice, std::nullopt}};
}

// Busy while another program has the serial port's tty open.
std::optional<WayAnswer> HeldTty(const ListedPort& listed, const KernelPortAccess& kernel) {
    if (const auto holder = listed.device ? kernel.ttyHolder(listed) : std::nullopt) {
        return WayAnswer{PortState::Busy, {Cause::SerialPortHeld, holder, kernel.lineGrabbers()}};
    }
    return std::nullopt;
}

PortWay TtyWay(const ListedPort& listed, std::uint16_t base, const KernelPortAccess& kernel) {
    PortWay way;
    way.access = PortAccessWay::Serial;
    // The services known to take such boards, which may hold it out of this user's sight.
    way.taken = [&kernel] {
        return PortAdvice{Cause::SerialPortHeld, std::nullopt, kernel.lineGrabbers()};
    };
    way.gone = [] { return PortAdvice{Cause::NoSerialDevice}; };
    way.assess = [listed, &kernel]() -> WayAnswer {
        // A program that has the port open would see its lines move under it, and move them.
        if (const auto held = HeldTty(listed, kernel)) {
            return *held;
        }
        return RefusedTty(listed, kernel).value_or(WayAnswer{PortState::Ready, {}});
    };
    way.open = [listed, base, &kernel](std::chrono::milliseconds) {
        return kernel.openTty(listed, base);
    };
    return way;
}

// A reader board on the serial port: its tty, as for the modem lines, but a read talks to the
// board instead of moving the lines.
PortWay BoardWay(const ListedPort& listed, std::uint16_t base, const KernelPortAccess& kernel) {
    PortWay way = TtyWay(listed, base, kernel);
    way.access = PortAccessWay::Board;
    way.open = [listed, base, &kernel](std::chrono::milliseconds) {
        return kernel.openBoard(listed, base);
    };
    return way;
}

// The system's console: refused by name, never opened.
PortWay ConsoleWay(const ListedPort& listed) {
    PortWay way;
    way.access = PortAccessWay::Serial;
    way.assess = [name = listed.name]() -> WayAnswer {
        return {PortState::Refused, {Cause::ConsolePort, std::nullopt, name}};
    };
    way.open = [](std::chrono::milliseconds) { return Opening{OpenOutcome::Unavailable, nullptr}; };
    return way;
}

// The board's chip clocking the card itself, where the user may have its USB device: the kernel's
// driver lets go of the board for the read, so a program that has the tty open would lose it.
PortWay BitBangWay(const ListedPort& listed, const UsbDevice& usb, const BitBangChip& chip,
                   std::uint16_t base, const KernelPortAccess& kernel) {
    PortWay way;
    way.access = PortAccessWay::BitBang;
    way.toldWhenPassedOver = true;
    // The tty's holders are known before; a claim refused at the open is a USB program's.
    way.taken = [] { return PortAdvice{Cause::UsbDeviceClaimed}; };
    way.gone = [] { return PortAdvice{Cause::NoSerialDevice}; };
    way.assess = [listed, usb, &kernel]() -> WayAnswer {
        if (const auto held = HeldTty(listed, kernel)) {
            return *held;
        }
        switch (kernel.usbDevice(usb)) {
        case TtyAccess::Opens:
            return {PortState::Ready, {}};
        case TtyAccess::Denied:
            return {PortState::Refused, {Cause::NoBitBangAccess, std::nullopt, UsbNode(usb)}};
        case TtyAccess::Missing:
            break;
        }
        // No node for USB devices here (a container, say): nothing to tell, the tty says all.
        return {PortState::Refused, {}};
    };
    way.open = [usb, chip, base, &kernel](std::chrono::milliseconds) {
        return kernel.openBitBang(usb, chip, base);
    };
    return way;
}

} // namespace

std::vector<PortWay> LinuxPortWays(const OfferedPort& port, bool kernelListsPorts,
                                   const KernelPortAccess& kernel) {
    if (port.kind == PortKind::Board && port.listed) {
        return {BoardWay(*port.listed, port.base, kernel)};
    }
    if (port.kind == PortKind::Serial && port.listed && port.listed->console) {
        return {ConsoleWay(*port.listed)};
    }
    if (port.kind == PortKind::Serial && port.listed) {
        std::vector<PortWay> ways;
        const std::optional<UsbDevice>& usb = port.listed->usb;
        if (const std::optional<BitBangChip> chip = usb ? BitBangChipOf(*usb) : std::nullopt) {
            ways.push_back(BitBangWay(*port.listed, *usb, *chip, port.base, kernel));
        }
        ways.push_back(TtyWay(*port.listed, port.base, kernel));
        return ways;
    }
    std::vector<PortWay> ways;
    if (port.listed) {
        ways.push_back(PpdevWay(*port.listed, port.base, kernel));
    }
    ways.push_back(DirectWay(port, kernelListsPorts, kernel));
    return ways;
}

KernelPortAccess ThisKernel(const std::string& procRoot, const std::string& deviceRoot,
                            const std::string& processRoot, const std::string& moduleRoot) {
    KernelPortAccess kernel;
    kernel.device = [deviceRoot](const ListedPort& port) {
        return ProbeDevice(DeviceOf(port, deviceRoot));
    };
    kernel.holder = [procRoot](const ListedPort& port) {
        return ParportHolder(ActiveFileOf(port, procRoot));
    };
    kernel.directIo = [](std::uint16_t base) { return DirectIoTo(base); };
    kernel.parportDriverLoaded = [moduleRoot] { return ParportDriverLoaded(moduleRoot); };
    kernel.claimPpdev = [procRoot, deviceRoot](const ListedPort& port, std::uint16_t base,
                                               std::chrono::milliseconds mayWait) {
        return ClaimPpdevPort(DeviceOf(port, deviceRoot), ActiveFileOf(port, procRoot), base,
                              mayWait);
    };
    kernel.openDirect = OpenDirectPort;
    kernel.tty = [](const ListedPort& port) { return TtyRights(port.device.value_or("")); };
    kernel.ttyHolder = [processRoot](const ListedPort& port) {
        return SerialHolder(port.device.value_or(""), processRoot);
    };
    kernel.openTty = [](const ListedPort& port, std::uint16_t base) {
        return OpenTtyPort(port.device.value_or(""), base);
    };
    kernel.openBoard = [](const ListedPort& port, std::uint16_t base) {
        return OpenBoardTty(port.device.value_or(""), port.name, base);
    };
    kernel.lineGrabbers = [processRoot] { return RunningLineGrabbers(processRoot); };
    kernel.usbDevice = [](const UsbDevice& usb) { return TtyRights(UsbNode(usb)); };
    kernel.openBitBang = OpenBitBangPort;
    return kernel;
}

const SerialNaming ThisSystemsSerialNaming = SerialNaming::Tty;

PortSystem ThisSystem() {
    // The ways keep a reference to the kernel's access: one for the program's life.
    static const KernelPortAccess kernel = ThisKernel();
    return {[] {
                std::vector<ListedPort> listed = ListParports();
                const std::vector<ListedPort> serial = ListSerialPorts();
                listed.insert(listed.end(), serial.begin(), serial.end());
                return listed;
            },
            [](const OfferedPort& port, const std::vector<ListedPort>& listed) {
                return LinuxPortWays(port, ListsParallelPort(listed), kernel);
            }};
}

} // namespace ports
