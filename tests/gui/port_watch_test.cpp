// The window's watch on the system's word of ports that come and go, with messages fed in on a
// pipe in place of the kernel's socket.
#include "port_watch.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Each byte a message: '+' one that changed the serial ports, anything else another device's.
class FedSocket : public ports::PortChangeSocket {
public:
    FedSocket(int readEnd, int& takes) : readEnd_(readEnd), takes_(takes) {}
    ~FedSocket() override { ::close(readEnd_); }
    int descriptor() const override { return readEnd_; }
    bool Take() override {
        ++takes_;
        bool changed = false;
        char message = 0;
        while (::read(readEnd_, &message, 1) == 1) {
            changed = changed || message == '+';
        }
        return changed;
    }

private:
    int readEnd_;
    int& takes_;
};

class Watch : public ::testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
        feed_ = ends[1];
        // Long beside the moments between the feeds, so that they are one burst.
        watch_ = std::make_unique<PortWatch>(std::make_unique<FedSocket>(ends[0], takes_),
                                             std::chrono::seconds(1));
        changes_ = std::make_unique<QSignalSpy>(watch_.get(), &PortWatch::changed);
    }
    void TearDown() override {
        watch_.reset();
        ::close(feed_);
    }

    // Feeds the messages and lets the watch take them.
    void feed(const char* messages) {
        const int before = takes_;
        ASSERT_GT(::write(feed_, messages, std::char_traits<char>::length(messages)), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return takes_ > before; }, 5000));
    }

    int takes_ = 0;
    int feed_ = -1;
    std::unique_ptr<PortWatch> watch_;
    std::unique_ptr<QSignalSpy> changes_;
};

// A board brings several messages, in more than one go: the window lists the ports once.
TEST_F(Watch, ABurstOfChangesIsToldOnce) {
    feed("x+x");
    feed("++");
    EXPECT_EQ(changes_->count(), 0);
    ASSERT_TRUE(changes_->wait(5000));
    QTest::qWait(1200);
    EXPECT_EQ(changes_->count(), 1);
    // A later board is another change.
    feed("+");
    ASSERT_TRUE(changes_->wait(5000));
    EXPECT_EQ(changes_->count(), 2);
}

TEST_F(Watch, OtherDevicesMessagesAreNoChange) {
    feed("xyz");
    QTest::qWait(1200);
    EXPECT_EQ(changes_->count(), 0);
    EXPECT_EQ(takes_, 1);
}

} // namespace
