#include "ports/read_signals.h"

#include <atomic>
#include <csignal>

namespace ports {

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
    caughtSignal = 0;
    readToStop = nullptr;
    for (const int signal : ReadEndingSignals()) {
        const Handler previous = std::signal(signal, CatchSignal);
        // One the program was started to ignore (nohup's SIGHUP) stays ignored.
        if (previous == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        } else {
            previous_.emplace_back(signal, previous);
        }
    }
}

InterruptCatcher::~InterruptCatcher() {
    readToStop = nullptr;
    for (const auto& [signal, handler] : previous_) {
        std::signal(signal, handler);
    }
}

bool InterruptCatcher::caught() const {
    return caughtSignal != 0;
}

int InterruptCatcher::signal() const {
    return caughtSignal;
}

void InterruptCatcher::StopOnSignal(reader::ReadProgress* progress) {
    readToStop = progress;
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
        EndBySignal(endedBy);
    }
}

void EndBySignal(int signal) {
    std::raise(signal);
}

} // namespace ports
