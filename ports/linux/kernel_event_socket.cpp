#include "kernel_event_socket.h"

#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ports {

KernelEventSocket::KernelEventSocket(int descriptor) : descriptor_(descriptor) {}

KernelEventSocket::~KernelEventSocket() {
    ::close(descriptor_);
}

bool KernelEventSocket::Take() {
    bool changed = false;
    // The kernel's messages are at most a page.
    std::array<char, 8192> buffer;
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer.data(), buffer.size()};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof(sender);
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        const ssize_t length = ::recvmsg(descriptor_, &header, MSG_DONTWAIT);
        if (length < 0) {
            // Messages dropped while the buffer was full may have told of a board.
            return changed || errno == ENOBUFS;
        }
        const bool fromProcess = header.msg_namelen >= sizeof(sender) &&
                                 sender.nl_family == AF_NETLINK && sender.nl_pid != 0;
        if (fromProcess) {
            continue;
        }
        // A message larger than the buffer is one the kernel does not send: its end is lost.
        changed = changed || (header.msg_flags & MSG_TRUNC) != 0 ||
                  UeventChangesSerialPorts({buffer.data(), static_cast<std::size_t>(length)});
    }
}

std::unique_ptr<PortChangeSocket> OpenPortChangeSocket() {
    const int descriptor =
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (descriptor < 0) {
        return nullptr;
    }
    auto socket = std::make_unique<KernelEventSocket>(descriptor);
    // Group 1 is the kernel's own; udev relays them, later and only where it runs, on group 2.
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return nullptr;
    }
    return socket;
}

} // namespace ports
