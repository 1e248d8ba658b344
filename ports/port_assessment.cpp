/*
 * Decides which of a port's ways a read takes, and opens the port by it. The ways are asked in
 * their order, and the first that is not refused settles the state, so the order given is the
 * order of preference. AssessPort only reports this; OpenByWays repeats it on every attempt to
 * claim the port, so that it opens by the state of that moment, and turns failure into a port
 * object that carries the advice.
 */
#include "ports/port_assessment.h"

#include "port_opening.h"
#include "ports/stand_in_ports.h"

namespace ports {

namespace {

// The assessment, and the way a read opens when it is ready.
PortAssessment Assess(const OfferedPort& port, const std::vector<PortWay>& ways,
                      const PortWay** readyWay) {
    // Starts as refused, which is also the answer for an empty list of ways. readyWay is written
    // only on Ready, so the caller sets it to null first.
    PortAssessment assessment{port, PortState::Refused, std::nullopt, {}, std::nullopt};
    for (const PortWay& way : ways) {
        const WayAnswer answer = way.assess();
        if (answer.state == PortState::Refused) {
            // A faster way's refusal is told beside the way a read can take, or the reason the
            // later ways give.
            if (way.toldWhenPassedOver) {
                if (!assessment.passedOver && answer.advice.cause != Cause::None) {
                    assessment.passedOver = answer.advice;
                }
            } else if (assessment.advice.cause == Cause::None) {
                // The first reason given is kept; later refusals do not replace it.
                assessment.advice = answer.advice;
            }
            continue;
        }
        // Busy: no later way may be tried.
        assessment.state = answer.state;
        assessment.advice = answer.advice;
        if (answer.state == PortState::Ready) {
            assessment.access = way.access;
            assessment.advice = {};
            *readyWay = &way;
        }
        break;
    }
    // With no way left to take, the faster way's refusal is the only reason there is, so it
    // becomes the advice itself.
    if (assessment.state == PortState::Refused && assessment.advice.cause == Cause::None &&
        assessment.passedOver) {
        assessment.advice = *assessment.passedOver;
        assessment.passedOver.reset();
    }
    if (assessment.state == PortState::Busy) {
        assessment.passedOver.reset();
    }
    return assessment;
}

} // namespace

PortAssessment AssessPort(const OfferedPort& port, const std::vector<PortWay>& ways) {
    const PortWay* readyWay = nullptr;
    return Assess(port, ways, &readyWay);
}

// A null port means that the device did not open.
Opening OpeningOf(std::unique_ptr<reader::PortIo> port) {
    const OpenOutcome outcome = port ? OpenOutcome::Opened : OpenOutcome::Unavailable;
    return {outcome, std::move(port)};
}

const char* AccessName(PortAccessWay access) {
    switch (access) {
    case PortAccessWay::Ppdev:
        return "ppdev";
    case PortAccessWay::Serial:
        return "serial";
    case PortAccessWay::BitBang:
        return "bit-bang";
    case PortAccessWay::Board:
        return "board";
    case PortAccessWay::Direct:
        break;
    }
    return "direct";
}

std::string StateText(const PortAssessment& assessment) {
    switch (assessment.state) {
    case PortState::Ready:
        // Reading access unchecked relies on Assess, which sets it whenever it sets Ready.
        return std::string("ready (") +
               (*assessment.access == PortAccessWay::Direct ? "direct I/O"
                                                            : AccessName(*assessment.access)) +
               ")";
    case PortState::Busy:
        return "busy: held by " + assessment.advice.holder.value_or("another program");
    case PortState::Refused:
        break;
    }
    return "refused";
}

std::unique_ptr<reader::PortIo> OpenByWays(const OfferedPort& port,
                                           const std::vector<PortWay>& ways, ClaimClock& clock) {
    PortAssessment last;
    std::function<PortAdvice()> taken;
    std::function<PortAdvice()> gone;
    std::unique_ptr<reader::PortIo> opened;
    const OpenOutcome outcome = ClaimWithinLimit(
        [&](std::chrono::milliseconds mayWait) {
            const PortWay* readyWay = nullptr;
            last = Assess(port, ways, &readyWay);
            if (readyWay == nullptr) {
                return last.state == PortState::Busy ? OpenOutcome::Busy : OpenOutcome::Unavailable;
            }
            // Copied out because readyWay ends with this call, while the switch below still needs
            // both.
            taken = readyWay->taken;
            gone = readyWay->gone;
            Opening opening = readyWay->open(mayWait);
            opened = std::move(opening.port);
            return opening.outcome;
        },
        clock);
    switch (outcome) {
    case OpenOutcome::Opened:
    case OpenOutcome::Failed:
        // A failed opening hands back the port that its way supplied, not a refusal made here.
        return opened;
    case OpenOutcome::Busy:
        // The way found the holder itself when the records did not name one.
        if (last.state != PortState::Busy) {
            last.advice = taken();
        }
        return std::make_unique<BusyPort>(last.advice);
    case OpenOutcome::Unavailable:
        break;
    }
    // Ready cleared the advice, so when the device then fails to open, gone supplies the reason.
    if (last.state == PortState::Ready && gone) {
        last.advice = gone();
    }
    return std::make_unique<RefusedPort>(last.advice);
}

} // namespace ports
