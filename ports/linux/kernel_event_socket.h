#pragma once

#include "ports/port_changes.h"

namespace ports {

// The kernel's device events on a datagram socket, each message read whole; messages from a
// process instead of the kernel are no word of the kernel's.
class KernelEventSocket : public PortChangeSocket {
public:
    // Takes the socket, and closes it at the end.
    explicit KernelEventSocket(int descriptor);
    ~KernelEventSocket() override;
    KernelEventSocket(const KernelEventSocket&) = delete;
    KernelEventSocket& operator=(const KernelEventSocket&) = delete;

    int descriptor() const override { return descriptor_; }
    bool Take() override;

private:
    int descriptor_;
};

} // namespace ports
