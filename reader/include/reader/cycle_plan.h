#pragma once

#include "reader/port_io.h"
#include "reader/timing.h"

#include <cstddef>
#include <vector>

namespace reader {

// Stands in for the port and the waits while a cycle is planned: records what the cycle does and
// touches nothing. Every read answers 0xFFFF, the idle port's value.
class CyclePlan : public PortIo, public Timing {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;
    void Wait(std::int32_t n) override;
    void Sleep(int milliseconds) override;

    const std::vector<PortOperation>& operations() const { return operations_; }

private:
    std::vector<PortOperation> operations_;
};

// Stands in for the port and the waits once a batch has carried out the planned cycle: the
// reads give what the batch read, in order, and nothing else happens.
class CycleAnswers : public PortIo, public Timing {
public:
    explicit CycleAnswers(std::vector<std::uint16_t> answers) : answers_(std::move(answers)) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override;
    // Throws std::logic_error past the last answer: the cycle did not do as planned.
    std::uint16_t ReadPort(std::uint16_t address) override;
    void Wait(std::int32_t n) override;
    void Sleep(int milliseconds) override;

private:
    std::vector<std::uint16_t> answers_;
    std::size_t next_ = 0;
};

} // namespace reader
