/*
 * Waits by spinning through counted passes and sleeps by suspending the thread.
 */
#include "reader/timing.h"

#include <chrono>
#include <thread>

namespace reader {

void BusyTiming::Wait(std::int32_t n) {
    // Makes n + 1 passes, none for a negative n; the 64-bit counter can exceed the largest n.
    for (std::int64_t pass = 0; pass <= n; ++pass) {
        passes_ = passes_ + 1;
    }
}

void BusyTiming::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace reader
