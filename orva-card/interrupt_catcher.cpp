#include "interrupt_catcher.h"

#include <atomic>
#include <csignal>

namespace cli {

namespace {

// Set from a signal handler, which on Windows runs on a thread of its own: a lock-free atomic
// is safe in both.
std::atomic<bool> caughtSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void CatchSignal(int) {
    caughtSignal = true;
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    caughtSignal = false;
    interrupt_ = std::signal(SIGINT, CatchSignal);
    terminate_ = std::signal(SIGTERM, CatchSignal);
}

InterruptCatcher::~InterruptCatcher() {
    std::signal(SIGINT, interrupt_);
    std::signal(SIGTERM, terminate_);
}

bool InterruptCatcher::caught() const {
    return caughtSignal;
}

} // namespace cli
