#pragma once

#include "reader/timing.h"

#include <cstdint>
#include <vector>

namespace test_support {

// Lets a read cycle run without its delays.
class NoWait : public reader::Timing {
public:
    void Wait(std::int32_t) override {}
    void Sleep(int) override {}
};

// Lets a read cycle run without its delays too, and keeps every wait and sleep it asked for.
class RecordingTiming : public reader::Timing {
public:
    void Wait(std::int32_t n) override { waits.push_back(n); }
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }

    std::vector<std::int32_t> waits;
    std::vector<int> sleeps;
};

} // namespace test_support
