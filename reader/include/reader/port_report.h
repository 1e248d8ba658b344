#pragma once

#include "reader/offered_ports.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reader {

// What opening a port's device would do for this user now.
enum class DeviceAccess {
    None, // the system has no device for its ports
    Opens,
    Missing, // no device node, or no driver behind it
    Denied,
};

// What the system tells about one port, learnt without claiming it or touching a register.
struct AccessFacts {
    DeviceAccess device = DeviceAccess::None;
    bool directIo = false;
};

enum class PortState { Ready, Busy, Refused };
enum class PortAccessWay { Ppdev, Direct };

// What a read of one offered port by this user would do right now, and what to do about it.
struct PortReport {
    OfferedPort port;
    PortState state = PortState::Refused;
    std::optional<PortAccessWay> access;
    std::string advice; // empty when ready
};

// The ways to the port in the order a read tries them: the device, unless another program
// holds the port, then direct I/O.
PortReport AssessPort(const OfferedPort& port, const AccessFacts& facts);

// "ready (ppdev)", "ready (direct I/O)", "busy: held by lp", "refused"
std::string StateText(const PortReport& report);

// Where a system's ports come from and how a user may reach them.
struct PortSystem {
    std::function<std::vector<ListedPort>()> list;
    std::function<AccessFacts(const OfferedPort&)> probe;
};

// This system's own.
PortSystem SystemPorts();

// A machine that lists no port and grants no access: the classic two are offered, refused.
PortSystem NoListedPorts();

std::vector<PortReport> ReportPorts(const PortSystem& system);

// The advice for a read of the port at base that failed as it did; a general pointer when the
// port's report now tells no cause of that kind.
std::string AdviceAfterFailure(const PortSystem& system, std::uint16_t base, PortState failure);

} // namespace reader
