#pragma once

#include "ports/offered_ports.h"
#include "ports/port_assessment.h"
#include "reader/port_io.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ports {

// Where a system's ports come from, and the ways to each in the order a read tries them.
struct PortSystem {
    std::function<std::vector<ListedPort>()> list;
    std::function<std::vector<PortWay>(const OfferedPort& port,
                                       const std::vector<ListedPort>& listed)>
        ways;
};

// The wait after each change of a serial port's lines that its driver needs; nothing for a
// parallel port, or a serial port that can carry no card.
std::optional<LineSettle> PortSettle(const OfferedPort& port);

// This system's own (one file per system).
PortSystem ThisSystem();

// A machine that lists no port and has no way to one: the classic two are offered, refused as
// having no port at their address.
PortSystem NoListedPorts();

// The ports of a machine: listed when made, and again when asked; whether a port is held and
// whether its device opens are learnt afresh at every assessment and read, and a serial port's
// records at every open.
class MachinePorts {
public:
    explicit MachinePorts(PortSystem system);

    // Lists the ports again, after a board was plugged in or out. A serial port's number may
    // change: the offered ports' names say which is which. Not while a port is being opened.
    void Relist();

    const std::vector<OfferedPort>& offered() const { return offered_; }
    // The parallel ports' base addresses.
    std::vector<std::uint16_t> offeredBases() const;

    std::vector<PortAssessment> AssessAll() const;
    // The port at base's, where the machine offers it.
    std::optional<PortAssessment> Assess(std::uint16_t base) const;

    // The port at base through the first ready way, waiting a little while another program holds
    // it; a stand-in whose every operation fails with the assessment's error and advice when it
    // is busy or refused. An address the machine does not offer is refused before
    // anything touches it. A serial port waits after each change of its lines for as long as its
    // driver needs (PortSettle), or for settle where that is given; its driver and USB device are
    // those of the device there now, which may be another board than the listed one. A serial
    // port that is no longer there is refused as not plugged in.
    std::unique_ptr<reader::PortIo>
    Open(std::uint16_t base, std::optional<std::chrono::microseconds> settle = std::nullopt) const;

    // Open, for the read cycle's callers.
    reader::PortOpener Opener(std::optional<std::chrono::microseconds> settle = std::nullopt) const;

private:
    std::vector<PortWay> waysTo(const OfferedPort& port) const;
    // The serial port or board named as port is, with the records of the device there now.
    std::optional<OfferedPort> current(const OfferedPort& port,
                                       std::vector<ListedPort>& listedNow) const;

    PortSystem system_;
    std::vector<ListedPort> listed_;
    std::vector<OfferedPort> offered_;
};

} // namespace ports
