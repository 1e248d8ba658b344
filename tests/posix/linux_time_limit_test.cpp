// The time limit on a system call that may block for as long as another program likes.
#include "linux_time_limit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe that nobody writes until the test is over, or until a watchdog gives up waiting for it,
// so that a read of it blocks as the kernel's claim of a held port does.
class SilentPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(ends_), 0);
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, 20s, [this] { return finished_; })) {
                // The wait was never ended: unblock it so the test fails instead of hanging.
                [[maybe_unused]] const auto written = ::write(ends_[1], "x", 1);
            }
        });
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watchdog_.join();
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int readEnd() const { return ends_[0]; }

private:
    int ends_[2] = {-1, -1};
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
};

void Spin(std::chrono::milliseconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
    }
}

TEST_F(SilentPipe, EndsTheWaitWithEintr) {
    char byte = 0;
    const auto limited = ports::CallWithinTimeLimit(
        10ms, [&] { return static_cast<int>(::read(readEnd(), &byte, 1)); });
    EXPECT_TRUE(limited.ran);
    EXPECT_EQ(limited.result, -1);
    EXPECT_EQ(limited.error, EINTR);
}

// The first expiry comes while the call is still getting ready to wait: the wait must end anyway.
TEST_F(SilentPipe, AnExpiryBeforeTheWaitBeginsDoesNotLeaveTheCallWaiting) {
    char byte = 0;
    const auto limited = ports::CallWithinTimeLimit(1ms, [&] {
        Spin(50ms);
        return static_cast<int>(::read(readEnd(), &byte, 1));
    });
    EXPECT_TRUE(limited.ran);
    EXPECT_EQ(limited.result, -1);
    EXPECT_EQ(limited.error, EINTR);
}

extern "C" void CountAlarm(int) {}

TEST(TimeLimit, ACallThatReturnsInTimeKeepsItsResultAndTheSignalsAreAsBefore) {
    struct sigaction own {};
    own.sa_handler = CountAlarm;
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &own, &before), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGALRM);
    sigset_t maskBefore;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore), 0);

    const auto limited = ports::CallWithinTimeLimit(1000ms, [] {
        errno = ENXIO;
        return -1;
    });
    EXPECT_TRUE(limited.ran);
    EXPECT_EQ(limited.result, -1);
    EXPECT_EQ(limited.error, ENXIO);

    struct sigaction after {};
    ::sigaction(SIGALRM, &before, &after);
    sigset_t maskAfter;
    ::pthread_sigmask(SIG_SETMASK, &maskBefore, &maskAfter);
    EXPECT_EQ(after.sa_handler, CountAlarm);
    EXPECT_EQ(sigismember(&maskAfter, SIGALRM), 1);
}

} // namespace
