#include "posix_spare_names.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace card {

namespace {

// A few saves at once at most; the handler reads a slot only while it is marked as held.
struct Slot {
    std::atomic<bool> held{false};
    char name[PATH_MAX];
};

std::array<Slot, 4> slots;
std::mutex slotsInUse;

constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

void RemoveSparesAndEnd(int signal) {
    for (Slot& slot : slots) {
        if (slot.held.load()) {
            ::unlink(slot.name);
        }
    }
    // The handler was reset on entry: the signal, pending until the handler returns, ends the
    // program as it would have without one.
    ::raise(signal);
}

void SetHandlersOnce() {
    static std::once_flag set;
    std::call_once(set, [] {
        for (const int signal : EndingSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction removing {};
            removing.sa_handler = RemoveSparesAndEnd;
            removing.sa_flags = SA_RESETHAND;
            sigemptyset(&removing.sa_mask);
            for (const int other : EndingSignals) {
                sigaddset(&removing.sa_mask, other);
            }
            ::sigaction(signal, &removing, nullptr);
        }
    });
}

} // namespace

void KeepSpareName(const std::string& name) {
    if (name.size() >= PATH_MAX) {
        return;
    }
    SetHandlersOnce();
    const std::lock_guard<std::mutex> lock(slotsInUse);
    for (Slot& slot : slots) {
        if (!slot.held.load()) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.held.store(true);
            return;
        }
    }
}

void ForgetSpareName(const std::string& name) {
    const std::lock_guard<std::mutex> lock(slotsInUse);
    for (Slot& slot : slots) {
        if (slot.held.load() && name == slot.name) {
            slot.held.store(false);
            return;
        }
    }
}

} // namespace card
