#include "windows_port_ways.h"

#include "port_instructions.h"
#include "windows_port_list.h"

namespace ports {

namespace {

PortWay ComWay(const ListedPort& listed, std::uint16_t base, const WindowsPortAccess& system) {
    PortWay way;
    way.access = PortAccessWay::Serial;
    // Windows does not tell which program has it open.
    way.taken = [] { return PortAdvice{Cause::ComPortInUse}; };
    way.gone = [] { return PortAdvice{Cause::NoComPort}; };
    // Listed as present: whether another program has it open only an open can tell, and an
    // open may block for seconds (a Bluetooth port) or move the lines. A read finds out.
    way.assess = [] { return WayAnswer{PortState::Ready, {}}; };
    way.open = [listed, base, &system](std::chrono::milliseconds) {
        return system.openCom(listed, base);
    };
    return way;
}

// A reader board on the COM port: opened as the port is, but a read talks to the board.
PortWay BoardWay(const ListedPort& listed, std::uint16_t base, const WindowsPortAccess& system) {
    PortWay way = ComWay(listed, base, system);
    way.access = PortAccessWay::Board;
    way.open = [listed, base, &system](std::chrono::milliseconds) {
        return system.openBoard(listed, base);
    };
    return way;
}

std::wstring DevicePath(const ListedPort& port) {
    const std::string device = port.device.value_or("");
    return std::wstring(device.begin(), device.end());
}

// Why InpOut32 gives no port, where it is not installed: for a port Windows does not list, most
// likely that there is no port.
Cause WithoutInpOut(bool listed, bool listsParallelPorts) {
    if (listed) {
        return Cause::NoInpOut;
    }
    return listsParallelPorts ? Cause::NoPortAtAddress : Cause::NoParallelPort;
}

} // namespace

std::vector<PortWay> WindowsPortWays(const OfferedPort& port, bool listsParallelPorts,
                                     const WindowsPortAccess& system) {
    if (port.kind == PortKind::Board && port.listed) {
        return {BoardWay(*port.listed, port.base, system)};
    }
    if (port.kind == PortKind::Serial && port.listed) {
        return {ComWay(*port.listed, port.base, system)};
    }
    const bool listed = port.listed.has_value();
    PortWay inpOut;
    inpOut.access = PortAccessWay::Direct;
    inpOut.assess = [listed, listsParallelPorts, &system]() -> WayAnswer {
        switch (system.inpOut()) {
        case InpOutState::Running:
            return {PortState::Ready, {}};
        case InpOutState::DriverNotRunning:
            return {PortState::Refused, {Cause::InpOutDriverNotRunning, std::nullopt}};
        case InpOutState::NotInstalled:
            break;
        }
        return {PortState::Refused, {WithoutInpOut(listed, listsParallelPorts), std::nullopt}};
    };
    inpOut.open = [&system](std::chrono::milliseconds) { return OpeningOf(system.openInpOut()); };

    PortWay instructions;
    instructions.access = PortAccessWay::Direct;
    const std::uint16_t base = port.base;
    instructions.assess = [base, &system]() -> WayAnswer {
        if (system.portInstructions(base)) {
            return {PortState::Ready, {}};
        }
        return {PortState::Refused, {Cause::NoPortInstructions, std::nullopt}};
    };
    instructions.open = [&system](std::chrono::milliseconds) {
        return OpeningOf(system.openPortInstructions());
    };
    return {inpOut, instructions};
}

WindowsPortAccess ThisWindows() {
    return {[] { return ProbeInpOut(InpOutLibrary); },
            [] { return OpenInpOutPort(InpOutLibrary); },
            PortInstructionsGranted,
            OpenPortInstructions,
            [](const ListedPort& port, std::uint16_t base) {
                return OpenComPort(DevicePath(port), base, WindowsCommCalls());
            },
            [](const ListedPort& port, std::uint16_t base) {
                return OpenComBoard(DevicePath(port), port.name, base, WindowsCommCalls());
            }};
}

const SerialNaming ThisSystemsSerialNaming = SerialNaming::Com;

PortSystem ThisSystem() {
    // The ways keep a reference to the system's access: one for the program's life.
    static const WindowsPortAccess system = ThisWindows();
    return {ListSetupApiPorts, [](const OfferedPort& port, const std::vector<ListedPort>& listed) {
                return WindowsPortWays(port, ListsParallelPort(listed), system);
            }};
}

} // namespace ports
