#include "ports/machine_ports.h"

#include "claim_limit.h"
#include "port_opening.h"
#include "ports/stand_in_ports.h"
#include "settling_port.h"

#include <algorithm>

namespace ports {

// Its one way to a port is always refused, so that a read says why.
PortSystem NoListedPorts() {
    return {[] { return std::vector<ListedPort>(); },
            [](const OfferedPort&, const std::vector<ListedPort>&) {
                PortWay none;
                none.assess = [] {
                    return WayAnswer{PortState::Refused, {Cause::NoPortAtAddress, std::nullopt}};
                };
                none.open = [](std::chrono::milliseconds) { return Opening{}; };
                return std::vector<PortWay>{none};
            }};
}

MachinePorts::MachinePorts(PortSystem system)
    : system_(std::move(system)), listed_(system_.list()), offered_(OfferedPorts(listed_)) {}

void MachinePorts::Relist() {
    listed_ = system_.list();
    offered_ = OfferedPorts(listed_);
}

std::vector<std::uint16_t> MachinePorts::offeredBases() const {
    std::vector<std::uint16_t> bases;
    for (const OfferedPort& port : offered_) {
        if (port.kind == PortKind::Parallel) {
            bases.push_back(port.base);
        }
    }
    return bases;
}

std::vector<PortWay> MachinePorts::waysTo(const OfferedPort& port) const {
    return system_.ways(port, listed_);
}

std::vector<PortAssessment> MachinePorts::AssessAll() const {
    std::vector<PortAssessment> assessments;
    for (const OfferedPort& port : offered_) {
        assessments.push_back(AssessPort(port, waysTo(port)));
    }
    return assessments;
}

std::optional<PortAssessment> MachinePorts::Assess(std::uint16_t base) const {
    const OfferedPort* port = FindOfferedPort(offered_, base);
    if (port == nullptr) {
        return std::nullopt;
    }
    return AssessPort(*port, waysTo(*port));
}

std::optional<LineSettle> PortSettle(const OfferedPort& port) {
    if (port.kind != PortKind::Serial) {
        return std::nullopt;
    }
    // A list that records nothing of the driver knows nothing of it.
    return SettleFor(port.listed && port.listed->driver ? *port.listed->driver : SerialDriver{});
}

std::optional<OfferedPort> MachinePorts::current(const OfferedPort& port,
                                                 std::vector<ListedPort>& listedNow) const {
    listedNow = system_.list();
    const std::vector<OfferedPort> offeredNow = OfferedPorts(listedNow);
    const auto found =
        std::find_if(offeredNow.begin(), offeredNow.end(), [&port](const OfferedPort& now) {
            return now.kind == port.kind && now.name == port.name;
        });
    if (found == offeredNow.end()) {
        return std::nullopt;
    }
    OfferedPort now = *found;
    // The caller's number for it, which a list made since may give another port.
    now.base = port.base;
    return now;
}

std::unique_ptr<reader::PortIo>
MachinePorts::Open(std::uint16_t base, std::optional<std::chrono::microseconds> settle) const {
    // Address 0, before the window's activation, is the DMA controller's, say.
    const OfferedPort* offered = FindOfferedPort(offered_, base);
    if (offered == nullptr) {
        return std::make_unique<RefusedPort>(PortAdvice{Cause::NoPortAtAddress, std::nullopt});
    }
    OfferedPort port = *offered;
    std::vector<ListedPort> listed = listed_;
    // A board swapped since the listing under the same name has a driver and a wait of its own.
    if (port.kind != PortKind::Parallel) {
        std::optional<OfferedPort> now = current(port, listed);
        if (!now) {
            return std::make_unique<RefusedPort>(
                PortAdvice{Cause::NoSuchSerialPort, std::nullopt, port.listed->name});
        }
        port = std::move(*now);
    }
    SteadyClaimClock clock;
    std::unique_ptr<reader::PortIo> opened = OpenByWays(port, system_.ways(port, listed), clock);
    if (!settle) {
        if (const std::optional<LineSettle> needed = PortSettle(port)) {
            settle = needed->wait;
        }
    }
    // A chip that clocks the card itself samples it in step: no driver to wait for.
    if (port.kind == PortKind::Serial && settle && settle->count() > 0 && !opened->batch()) {
        return std::make_unique<SettlingPort>(std::move(opened), base, *settle);
    }
    return opened;
}

reader::PortOpener MachinePorts::Opener(std::optional<std::chrono::microseconds> settle) const {
    return [this, settle](std::uint16_t base) { return Open(base, settle); };
}

} // namespace ports
