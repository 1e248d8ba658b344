#include "posix_spare_names.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace card {

namespace {

enum SlotState { Free, Naming, Held };

// A few saves at once at most; the handler reads a slot's name only while it is held.
struct Slot {
    std::atomic<int> state{Free};
    char name[PATH_MAX];
};

std::array<Slot, 4> slots;
std::mutex slotsInUse;

constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

void RemoveSparesAndEnd(int signal) {
    for (Slot& slot : slots) {
        // A name being made in another thread, which has these signals blocked, is kept or
        // dropped within a system call.
        while (slot.state.load() == Naming) {
        }
        if (slot.state.load() == Held) {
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

int MakeSpareName(const std::string& name, const std::function<int()>& make) {
    if (name.size() >= PATH_MAX) {
        return make();
    }
    SetHandlersOnce();
    // Blocked in this thread first, so that no handler here waits for the name it interrupted.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : EndingSignals) {
        sigaddset(&ending, signal);
    }
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    Slot* taken = nullptr;
    {
        const std::lock_guard<std::mutex> lock(slotsInUse);
        for (Slot& slot : slots) {
            if (slot.state.load() == Free) {
                std::memcpy(slot.name, name.c_str(), name.size() + 1);
                slot.state.store(Naming);
                taken = &slot;
                break;
            }
        }
    }
    const int error = make();
    if (taken != nullptr) {
        taken->state.store(error == 0 ? Held : Free);
    }
    // A signal that came meanwhile is delivered here, with the name kept.
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

void ForgetSpareName(const std::string& name) {
    const std::lock_guard<std::mutex> lock(slotsInUse);
    for (Slot& slot : slots) {
        if (slot.state.load() == Held && name == slot.name) {
            slot.state.store(Free);
            return;
        }
    }
}

} // namespace card
