/*
 * Bounds a blocking system call by having a timer send SIGALRM to the calling thread.
 * CallWithinTimeLimit installs a handler that does nothing, CallWithTimer arms the timer around
 * the call, and each undoes its own changes before it returns. A signal's action belongs to the
 * whole process, so it is replaced only while the call runs.
 */
#include "linux_time_limit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace ports {

namespace {

constexpr int Signal = SIGALRM;
constexpr std::chrono::milliseconds RepeatEvery{5};

extern "C" void WakeFromWait(int) {}

itimerspec ExpiryOf(std::chrono::milliseconds first) {
    // A zero it_value would disarm the timer, so a limit of 0 or less becomes 1 ms; 1500 ms
    // becomes 1 s and 500000000 ns.
    const auto wait = std::max(first, std::chrono::milliseconds(1));
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000);
    expiry.it_value.tv_nsec = static_cast<long>(wait.count() % 1000) * 1000000L;
    expiry.it_interval.tv_nsec = static_cast<long>(RepeatEvery.count()) * 1000000L;
    return expiry;
}

LimitedCall Failed() {
    LimitedCall failed;
    failed.error = errno;
    return failed;
}

// Runs call with the timer armed and Signal unblocked in this thread.
LimitedCall CallWithTimer(std::chrono::milliseconds limit, const std::function<int()>& call) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = Signal;
    // glibc names no field for the thread of SIGEV_THREAD_ID.
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        return Failed();
    }
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, Signal);
    sigset_t blocked;
    ::pthread_sigmask(SIG_UNBLOCK, &only, &blocked);
    const itimerspec expiry = ExpiryOf(limit);
    LimitedCall outcome;
    if (::timer_settime(timer, 0, &expiry, nullptr) != 0) {
        outcome = Failed();
    } else {
        outcome.ran = true;
        outcome.result = call();
        // Read at once, before timer_delete or pthread_sigmask can change errno.
        outcome.error = errno;
    }
    // A signal already sent reaches the handler at the latest when this call returns.
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
    return outcome;
}

} // namespace

LimitedCall CallWithinTimeLimit(std::chrono::milliseconds limit, const std::function<int()>& call) {
    // sa_flags stays 0, without SA_RESTART, so an interrupted wait returns EINTR instead of being
    // resumed.
    struct sigaction wake {};
    wake.sa_handler = WakeFromWait;
    sigemptyset(&wake.sa_mask);
    struct sigaction previous {};
    if (::sigaction(Signal, &wake, &previous) != 0) {
        return Failed();
    }
    // The timer is deleted by the time this returns; a SIGALRM under the default action would end
    // the process.
    const LimitedCall outcome = CallWithTimer(limit, call);
    ::sigaction(Signal, &previous, nullptr);
    return outcome;
}

} // namespace ports
