#pragma once

#include "ports/port_assessment.h"

#include <chrono>
#include <functional>

namespace ports {

// One try at claiming the port, which may wait in the system for at most mayWait; Busy when
// another program holds it.
using ClaimAttempt = std::function<OpenOutcome(std::chrono::milliseconds mayWait)>;

class ClaimClock {
public:
    virtual ~ClaimClock() = default;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    virtual void Pause(std::chrono::milliseconds length) = 0;
};

class SteadyClaimClock : public ClaimClock {
public:
    std::chrono::steady_clock::time_point Now() override;
    void Pause(std::chrono::milliseconds length) override;
};

// Well inside the two seconds a user waits for a busy port to be reported.
constexpr std::chrono::milliseconds BusyPortLimit{1000};
// Short tries: the system's claim would hand us the port whenever the holder lets go, and a
// claim still waiting then is what must never be left behind.
constexpr std::chrono::milliseconds LongestClaimWait{100};
constexpr std::chrono::milliseconds ClaimRetryPause{50};

// Tries again while the port is busy, so that a brief holder (a printer job) can finish, and
// gives up once the limit has passed. No try may wait beyond the limit.
OpenOutcome ClaimWithinLimit(const ClaimAttempt& attempt, ClaimClock& clock,
                             std::chrono::milliseconds limit = BusyPortLimit);

} // namespace ports
