/*
 * Turns SIGINT and SIGTERM into a stored signal number and, where a read is registered, a request
 * to stop it. The constructor installs the handler and the destructor puts the previous ones back.
 * Both the handler and the catcher work on the same two atomics, so two catchers alive at once
 * would disturb each other.
 */
#include "interrupt_catcher.h"

#include <atomic>
#include <csignal>

namespace cli {

namespace {

// Set from a signal handler, which on Windows runs on a thread of its own: a lock-free atomic
// is safe in both.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<reader::ReadProgress*> readToStop{nullptr};
static_assert(std::atomic<reader::ReadProgress*>::is_always_lock_free);

extern "C" void CatchSignal(int signal) {
    caughtSignal = signal;
    if (reader::ReadProgress* progress = readToStop.load()) {
        progress->stop();
    }
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    // Cleared before the handlers go in, so that a signal arriving right afterwards is not wiped
    // out.
    caughtSignal = 0;
    readToStop = nullptr;
    interrupt_ = std::signal(SIGINT, CatchSignal);
    terminate_ = std::signal(SIGTERM, CatchSignal);
}

InterruptCatcher::~InterruptCatcher() {
    readToStop = nullptr;
    std::signal(SIGINT, interrupt_);
    std::signal(SIGTERM, terminate_);
}

bool InterruptCatcher::caught() const {
    return caughtSignal != 0;
}

int InterruptCatcher::signal() const {
    return caughtSignal;
}

void InterruptCatcher::StopOnSignal(reader::ReadProgress* progress) {
    readToStop = progress;
    // A signal that came before progress was stored found nothing to stop, so it is acted on here.
    if (progress != nullptr && caught()) {
        progress->stop();
    }
}

void RunCatchingSignals(const std::function<bool(InterruptCatcher&)>& work) {
    int endedBy = 0;
    {
        InterruptCatcher interrupt;
        if (!work(interrupt)) {
            endedBy = interrupt.signal();
        }
    }
    if (endedBy != 0) {
        // Raised only after the catcher's scope has closed, so that the restored handler gets it
        // and not CatchSignal.
        std::raise(endedBy);
    }
}

} // namespace cli
