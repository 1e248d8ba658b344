/*
 * Alternates bounded tries with short pauses against one fixed deadline, reading time only through
 * the given clock.
 */
#include "claim_limit.h"

#include <algorithm>
#include <thread>

namespace ports {

std::chrono::steady_clock::time_point SteadyClaimClock::Now() {
    return std::chrono::steady_clock::now();
}

void SteadyClaimClock::Pause(std::chrono::milliseconds length) {
    std::this_thread::sleep_for(length);
}

OpenOutcome ClaimWithinLimit(const ClaimAttempt& attempt, ClaimClock& clock,
                             std::chrono::milliseconds limit) {
    using std::chrono::milliseconds;
    const auto deadline = clock.Now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock.Now());
        // Clamping keeps a late wake-up from passing a negative wait; even a zero limit gets one
        // try.
        const OpenOutcome outcome = attempt(std::clamp(left, milliseconds(0), LongestClaimWait));
        if (outcome != OpenOutcome::Busy) {
            return outcome;
        }
        // Measured afresh, since the try itself may have waited.
        const auto stillLeft = std::chrono::duration_cast<milliseconds>(deadline - clock.Now());
        if (stillLeft <= milliseconds(0)) {
            return OpenOutcome::Busy;
        }
        // With 30 ms left it pauses 30, then makes a last try with no wait.
        clock.Pause(std::min(ClaimRetryPause, stillLeft));
    }
}

} // namespace ports
