#pragma once

#include <chrono>
#include <functional>

namespace ports {

struct LimitedCall {
    bool ran = false; // false: the time limit could not be set up, and call never ran
    int result = -1;  // call's own result
    int error = 0;    // errno after call, or of the step that kept it from running
};

// Runs call, a system call that may block for as long as another program likes, and ends its wait
// with EINTR once limit has passed. The signal at this thread repeats until call has returned, so
// an expiry that comes before call has started waiting cannot leave it waiting for good.
LimitedCall CallWithinTimeLimit(std::chrono::milliseconds limit, const std::function<int()>& call);

} // namespace ports
