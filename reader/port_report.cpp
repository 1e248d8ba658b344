/*
 * Judges whether each offered port could be read now and words the advice that goes with the
 * answer. ReportPorts asks the system for its ports, probes each one and hands the facts to
 * AssessPort, which settles state, way of access and advice together. AdviceAfterFailure runs the
 * same survey again after a failed read to look for a cause.
 */
#include "reader/port_report.h"

#include "port_discovery.h"

namespace reader {

namespace {

const char NoPortAdvice[] =
    "no parallel port at this address: `orva-card ports` lists the ports this machine has";
const char JoinGroupAdvice[] =
    "join group lp: sudo usermod -aG lp $USER, then log out and in again";
const char LoadDriverAdvice[] = "load the parallel-port driver: sudo modprobe ppdev";
const char InstallInpOutAdvice[] =
    "install the InpOut32 driver and its library (the README, \"Windows\")";
const char PrinterDriverAdvice[] =
    "the printer driver lp holds the port: sudo rmmod lp (or blacklist lp to keep it unloaded)";
const char GeneralRefusedAdvice[] =
    "the system did not let the program address the port: `orva-card ports` tells why";
const char GeneralBusyAdvice[] = "another program held the port: read again when it is done";

std::string HolderAdvice(const std::string& holder) {
    if (holder == "lp") {
        return PrinterDriverAdvice;
    }
    return "another program holds the port (the kernel records it as " + holder +
           "): end it, then read again";
}

std::string RefusedAdvice(const OfferedPort& port, DeviceAccess device) {
    // Comes before the device is considered: loading a driver or joining a group would not help
    // where no port is listed.
    if (!port.listed) {
        return NoPortAdvice;
    }
    switch (device) {
    case DeviceAccess::Denied:
        return JoinGroupAdvice;
    case DeviceAccess::Missing:
        return LoadDriverAdvice;
    case DeviceAccess::None:
    // AssessPort returns before asking for advice when the device opens, so this case is here only
    // to complete the switch.
    case DeviceAccess::Opens:
        break;
    }
    return InstallInpOutAdvice;
}

} // namespace

PortReport AssessPort(const OfferedPort& port, const AccessFacts& facts) {
    PortReport report{port, PortState::Refused, std::nullopt, {}};
    if (facts.device == DeviceAccess::Opens) {
        const std::optional<std::string>& holder = port.listed ? port.listed->holder : std::nullopt;
        // An unknown holder counts as free. A held port ends as Busy here even if facts.directIo
        // is true, so direct I/O never bypasses the holder.
        if (holder && *holder != "none") {
            report.state = PortState::Busy;
            report.advice = HolderAdvice(*holder);
        } else {
            report.state = PortState::Ready;
            report.access = PortAccessWay::Ppdev;
        }
        return report;
    }
    if (facts.directIo) {
        report.state = PortState::Ready;
        report.access = PortAccessWay::Direct;
        return report;
    }
    report.advice = RefusedAdvice(port, facts.device);
    return report;
}

std::string StateText(const PortReport& report) {
    switch (report.state) {
    case PortState::Ready:
        return report.access == PortAccessWay::Ppdev ? "ready (ppdev)" : "ready (direct I/O)";
    case PortState::Busy:
        // Relies on AssessPort, which sets Busy only for a listed port with a known holder; a
        // report built otherwise must keep listed set.
        return "busy: held by " + report.port.listed->holder.value_or("another program");
    case PortState::Refused:
        break;
    }
    return "refused";
}

PortSystem SystemPorts() {
    return {ListSystemPorts, ProbeSystemAccess};
}

PortSystem NoListedPorts() {
    return {[] { return std::vector<ListedPort>(); },
            [](const OfferedPort&) { return AccessFacts(); }};
}

std::vector<PortReport> ReportPorts(const PortSystem& system) {
    std::vector<PortReport> reports;
    for (const OfferedPort& port : OfferedPorts(system.list())) {
        reports.push_back(AssessPort(port, system.probe(port)));
    }
    return reports;
}

std::string AdviceAfterFailure(const PortSystem& system, std::uint16_t base, PortState failure) {
    for (const PortReport& report : ReportPorts(system)) {
        // The state must match too, as the port may have changed since the read: if it failed as
        // Busy and the holder has since let go, the report is now Ready with empty advice, and the
        // general text is returned instead.
        if (report.port.base == base && report.state == failure) {
            return report.advice;
        }
    }
    return failure == PortState::Busy ? GeneralBusyAdvice : GeneralRefusedAdvice;
}

} // namespace reader
