#include "windows_port_ways.h"

#include "port_instructions.h"
#include "windows_port_list.h"

namespace ports {

std::vector<PortWay> WindowsPortWays(const OfferedPort& port, const WindowsPortAccess& system) {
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
    return {[] { return ProbeInpOut(InpOutLibrary); }, [] { return OpenInpOutPort(InpOutLibrary); },
            PortInstructionsGranted, OpenPortInstructions};
}

PortSystem ThisSystem() {
    // The ways keep a reference to the system's access: one for the program's life.
    static const WindowsPortAccess system = ThisWindows();
    return {ListSetupApiPorts, [](const OfferedPort& port, const std::vector<ListedPort>&) {
                return WindowsPortWays(port, system);
            }};
}

} // namespace ports
