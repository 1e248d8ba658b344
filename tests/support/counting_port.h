#pragma once

#include "reader/port_io.h"

namespace test_support {

// Counts the writes that reach it, so that a test sees which port a read wrote to, if any.
class CountingPort : public reader::PortIo {
public:
    explicit CountingPort(int& writes) : writes_(writes) {}
    void WritePort(std::uint16_t, std::uint16_t) override { ++writes_; }
    std::uint16_t ReadPort(std::uint16_t) override { return 0; }

private:
    int& writes_;
};

} // namespace test_support
