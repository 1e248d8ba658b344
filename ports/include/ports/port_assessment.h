#pragma once

#include "ports/offered_ports.h"
#include "ports/port_advice.h"
#include "reader/port_io.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ports {

enum class PortState { Ready, Busy, Refused };
// As the user knows them: the kernel's driver, or the registers themselves (through direct I/O,
// InpOut32 or the processor's port instructions); a serial port's modem lines, or its FTDI chip
// clocking the card itself in bit-bang; a reader board on a serial port.
enum class PortAccessWay { Ppdev, Direct, Serial, BitBang, Board };

// What one way to a port would do for this user now.
struct WayAnswer {
    PortState state = PortState::Refused;
    PortAdvice advice; // why it is refused, or who holds the port
};

// How one try at opening a ready way went.
enum class OpenOutcome {
    Opened,
    // Another program took the port meanwhile, or held it past the try's wait.
    Busy,
    // The way no longer works.
    Unavailable,
    // A step of our own failed: an error to report, which the port given stands for, not a
    // reason to try another way.
    Failed,
};

struct Opening {
    OpenOutcome outcome = OpenOutcome::Unavailable;
    std::unique_ptr<reader::PortIo> port; // set when Opened or Failed
};

// The opening of a way that either gives its port or no longer works.
Opening OpeningOf(std::unique_ptr<reader::PortIo> port);

// One way to a port. assess learns what it would do without claiming the port or touching a
// register; open is asked only of a way that has just answered ready, and may wait in the
// system for at most mayWait.
struct PortWay {
    PortAccessWay access = PortAccessWay::Direct;
    std::function<WayAnswer()> assess;
    std::function<Opening(std::chrono::milliseconds mayWait)> open;
    // Why the port is busy when the open finds it taken and the assessment named no holder.
    std::function<PortAdvice()> taken = [] { return PortAdvice{Cause::HeldByAnotherProgram}; };
    // Why the port is refused when the open finds it gone after the assessment found it there
    // (a board pulled out); none: the assessment's advice.
    std::function<PortAdvice()> gone = nullptr;
    // A faster way whose refusal is worth telling when a later way reads the port instead.
    bool toldWhenPassedOver = false;
};

// What a read of one offered port by this user would do right now, and what to do about it.
struct PortAssessment {
    OfferedPort port;
    PortState state = PortState::Refused;
    std::optional<PortAccessWay> access; // the way a read takes, when ready
    PortAdvice advice;                   // Cause::None when ready
    // Why a faster way than the one a read takes is refused, where that is worth telling.
    std::optional<PortAdvice> passedOver;
};

// The one rule of the ways to a port, for the read and for the report alike: the ways in their
// order; the first ready one is taken; a busy one forbids every later way, since they would go
// around the holder; refused when every way is, for the first way's reason. A refused way that is
// told when passed over gives passedOver instead, also beside a refusal for a later way's reason.
PortAssessment AssessPort(const OfferedPort& port, const std::vector<PortWay>& ways);

// "ppdev", "direct", "serial", "bit-bang", "board", as --json gives a way.
const char* AccessName(PortAccessWay access);

// "ready (ppdev)", "ready (direct I/O)", "ready (bit-bang)", "ready (board)", "busy: held by lp",
// "refused"
std::string StateText(const PortAssessment& assessment);

} // namespace ports
