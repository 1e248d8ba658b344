// The claim limit is the port layer's inside.
#include "claim_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ports::OpenOutcome;
using std::chrono::milliseconds;

// Time passes only when the claim pauses or a try waits.
class FakeClock : public ports::ClaimClock {
public:
    std::chrono::steady_clock::time_point Now() override { return now_; }
    void Pause(milliseconds length) override {
        // A pause of zero would leave this clock standing still, and a claim on a port that stays
        // busy could then ask forever.
        EXPECT_GT(length.count(), 0);
        now_ += length;
    }
    void Advance(milliseconds length) { now_ += length; }
    // The clock starts at the epoch of steady_clock, so the distance from the epoch is the time
    // the claim has used.
    milliseconds Elapsed() const {
        return std::chrono::duration_cast<milliseconds>(now_ -
                                                        std::chrono::steady_clock::time_point{});
    }

private:
    std::chrono::steady_clock::time_point now_{};
};

struct ClaimCase {
    const char* name;
    // The answers of the tries in turn; the last one repeats.
    std::vector<OpenOutcome> answers;
    // Each try waits out all the time it may, as a claim the kernel keeps queued does.
    bool triesWaitTheirTime;
    OpenOutcome expected;
    // 0: as many as fit in the limit.
    std::size_t expectedTries;
    milliseconds expectedElapsed;
};

class ClaimWithinLimit : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimWithinLimit, EndsWithTheRightOutcomeAndNeverWaitsBeyondTheLimit) {
    const ClaimCase& c = GetParam();
    FakeClock clock;
    std::vector<milliseconds> waits;
    const auto attempt = [&](milliseconds mayWait) {
        // Checked before the clock moves: the time already gone plus the wait offered to this try
        // must stay within the limit, so even a try that uses all its wait cannot overrun it.
        EXPECT_LE(clock.Elapsed() + mayWait, ports::BusyPortLimit);
        EXPECT_LE(mayWait, ports::LongestClaimWait);
        waits.push_back(mayWait);
        if (c.triesWaitTheirTime) {
            clock.Advance(mayWait);
        }
        // The wait was recorded above, so waits.size() is the number of this try, counted from 1.
        // With two answers, try 1 takes index 0, and try 2 and later ones take index 1. The list
        // must not be empty, or the subtraction would wrap around.
        return c.answers[std::min(waits.size(), c.answers.size()) - 1];
    };
    // The qualifier is needed, since the plain name means the fixture class here.
    EXPECT_EQ(ports::ClaimWithinLimit(attempt, clock), c.expected);
    if (c.expectedTries != 0) {
        EXPECT_EQ(waits.size(), c.expectedTries);
    } else {
        EXPECT_GT(waits.size(), 5u) << "a busy port is asked again before giving up";
    }
    // Pauses count only between tries: three Busy answers and then Opened give three pauses, and a
    // first try that succeeds gives 0. A claim that gives up must have used the limit exactly,
    // neither less nor more.
    EXPECT_EQ(clock.Elapsed(), c.expectedElapsed);
}

const OpenOutcome Busy = OpenOutcome::Busy;

INSTANTIATE_TEST_SUITE_P(
    Holders, ClaimWithinLimit,
    ::testing::Values(
        ClaimCase{
            "FreePort", {OpenOutcome::Opened}, false, OpenOutcome::Opened, 1, milliseconds(0)},
        ClaimCase{"NoParportDevice",
                  {OpenOutcome::Unavailable},
                  false,
                  OpenOutcome::Unavailable,
                  1,
                  milliseconds(0)},
        ClaimCase{"BriefHolder",
                  {Busy, Busy, Busy, OpenOutcome::Opened},
                  false,
                  OpenOutcome::Opened,
                  4,
                  3 * ports::ClaimRetryPause},
        ClaimCase{"DeviceGoneWhileBusy",
                  {Busy, OpenOutcome::Unavailable},
                  false,
                  OpenOutcome::Unavailable,
                  2,
                  ports::ClaimRetryPause},
        ClaimCase{"HolderKeepsThePort", {Busy}, false, Busy, 0, ports::BusyPortLimit},
        ClaimCase{"ClaimsRunOutOfTime", {Busy}, true, Busy, 0, ports::BusyPortLimit}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
