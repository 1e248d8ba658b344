#include "windows_port_ways.h"

#include "port_instructions.h"
#include "windows_port_list.h"

namespace ports {

namespace {

PortWay ComWay(const ListedPort& listed, std::uint16_t base, const WindowsPortAccess& system) {
    PortWay way;
    way.access = PortAccessWay::Serial;
    way.taken = [] { return PortAdvice{Cause::ComPortInUse}; };
    way.assess = [listed, &system]() -> WayAnswer {
        if (const auto unsuitable = UnsuitableAnswer(listed)) {
            return *unsuitable;
        }
        const ComAccess access = system.com(listed);
        switch (access.state) {
        case ComAccess::State::Opens:
            return {PortState::Ready, {}};
        case ComAccess::State::InUse:
            // Windows does not tell which program has it open.
            return {PortState::Busy, {Cause::ComPortInUse}};
        case ComAccess::State::Missing:
            return {PortState::Refused, {Cause::NoComPort}};
        case ComAccess::State::Fails:
            break;
        }
        return {PortState::Refused, {Cause::ComPortFails, std::nullopt, access.reason}};
    };
    way.open = [listed, base, &system](std::chrono::milliseconds) {
        return system.openCom(listed, base);
    };
    return way;
}

std::wstring DevicePath(const ListedPort& port) {
    const std::string device = port.device.value_or("");
    return std::wstring(device.begin(), device.end());
}

} // namespace

std::vector<PortWay> WindowsPortWays(const OfferedPort& port, const WindowsPortAccess& system) {
    if (port.kind == PortKind::Serial && port.listed) {
        return {ComWay(*port.listed, port.base, system)};
    }
    const bool listed = port.listed.has_value();
    PortWay inpOut;
    inpOut.access = PortAccessWay::Direct;
    inpOut.assess = [listed, &system]() -> WayAnswer {
        switch (system.inpOut()) {
        case InpOutState::Running:
            return {PortState::Ready, {}};
        case InpOutState::DriverNotRunning:
            return {PortState::Refused, {Cause::InpOutDriverNotRunning, std::nullopt}};
        case InpOutState::NotInstalled:
            break;
        }
        return {PortState::Refused,
                {listed ? Cause::NoInpOut : Cause::NoPortAtAddress, std::nullopt}};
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
    return {
        [] { return ProbeInpOut(InpOutLibrary); },
        [] { return OpenInpOutPort(InpOutLibrary); },
        PortInstructionsGranted,
        OpenPortInstructions,
        [](const ListedPort& port) { return ProbeComPort(DevicePath(port), WindowsCommCalls()); },
        [](const ListedPort& port, std::uint16_t base) {
            return OpenComPort(DevicePath(port), base, WindowsCommCalls());
        }};
}

PortSystem ThisSystem() {
    // The ways keep a reference to the system's access: one for the program's life.
    static const WindowsPortAccess system = ThisWindows();
    return {ListSetupApiPorts, [](const OfferedPort& port, const std::vector<ListedPort>&) {
                return WindowsPortWays(port, system);
            }};
}

} // namespace ports
