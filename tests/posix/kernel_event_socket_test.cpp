// The kernel's device events as the window's socket reads them: messages fed in through a
// socket pair in their place, and the kernel's own socket.
#include "kernel_event_socket.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

class FedEvents : public ::testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, ends), 0);
        socket_ = std::make_unique<ports::KernelEventSocket>(ends[0]);
        feed_ = ends[1];
    }
    void TearDown() override { ::close(feed_); }

    void feed(const std::string& message) {
        ASSERT_EQ(::send(feed_, message.data(), message.size(), 0),
                  static_cast<ssize_t>(message.size()));
    }

    std::unique_ptr<ports::KernelEventSocket> socket_;
    int feed_ = -1;
};

const std::string DiskAdded = "add@/devices/x/block/sdb\0ACTION=add\0SUBSYSTEM=block\0"s
                              "DEVNAME=sdb\0SEQNUM=1\0"s;
const std::string BoardAdded = "add@/devices/x/ttyUSB0/tty/ttyUSB0\0ACTION=add\0SUBSYSTEM=tty\0"s
                               "DEVNAME=ttyUSB0\0SEQNUM=2\0"s;

TEST_F(FedEvents, ABoardAmongOtherMessagesIsAChangeAndEveryMessageIsTaken) {
    feed(DiskAdded);
    feed(BoardAdded);
    feed(DiskAdded);
    EXPECT_TRUE(socket_->Take());
    // Nothing is left, and nothing is waited for.
    EXPECT_FALSE(socket_->Take());
}

TEST_F(FedEvents, OtherDevicesAreNoChange) {
    feed(DiskAdded);
    feed("garbage"s);
    EXPECT_FALSE(socket_->Take());
}

// Its end would be lost: it may have been a board's.
TEST_F(FedEvents, AMessageLargerThanAnyOfTheKernelsIsAChange) {
    feed("add@/devices/x\0ACTION=add\0"s + std::string(20000, 'x'));
    EXPECT_TRUE(socket_->Take());
}

TEST(KernelEvents, TheKernelsSocketOpensAndHasNothingForTheWindowWhileNoBoardComes) {
    const std::unique_ptr<ports::PortChangeSocket> socket = ports::OpenPortChangeSocket();
    ASSERT_NE(socket, nullptr);
    EXPECT_GE(socket->descriptor(), 0);
    EXPECT_FALSE(socket->Take());
}

} // namespace
