#pragma once

#include "reader/timing.h"

namespace test_support {

// Lets a read cycle run without its delays.
class NoWait : public reader::Timing {
public:
    void Wait(std::int32_t) override {}
    void Sleep(int) override {}
};

} // namespace test_support
