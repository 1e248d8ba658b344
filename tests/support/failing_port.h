#pragma once

#include "reader/port_io.h"

#include <stdexcept>

namespace test_support {

// Passes operations on to a working port until operation number failAt (counting writes and
// reads from 1), which fails as a ppdev ioctl does when the adapter goes away.
class FailingPort : public reader::PortIo {
public:
    FailingPort(reader::PortIo& inner, int failAt) : inner_(inner), failAt_(failAt) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        count();
        inner_.WritePort(address, value);
    }

    std::uint16_t ReadPort(std::uint16_t address) override {
        count();
        return inner_.ReadPort(address);
    }

    int operations() const { return operations_; }

private:
    void count() {
        if (++operations_ == failAt_) {
            throw std::runtime_error("Parallel port read failed: No such device");
        }
    }

    reader::PortIo& inner_;
    int failAt_;
    int operations_ = 0;
};

// The read cycle's port operations: 1027 writes and 512 reads.
constexpr int ReadCycleOperations = 1027 + 512;

} // namespace test_support
