#pragma once

// The port layer's inside: only tests that see it include this.
#include "claim_limit.h"

namespace test_support {

// Time passes only by the pauses of the claim or the read that is waiting.
class InstantClock : public ports::ClaimClock {
public:
    std::chrono::steady_clock::time_point Now() override { return now_; }
    void Pause(std::chrono::milliseconds length) override { now_ += length; }
    std::chrono::milliseconds passed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
    }

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point now_{};
};

} // namespace test_support
