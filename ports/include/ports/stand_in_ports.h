#pragma once

#include "ports/port_advice.h"
#include "reader/port_io.h"

#include <string>

namespace ports {

// Stands in for a port the program may not address: every operation fails with Privileged
// instruction, or a serial port's own refusal, and the advice, and none touches hardware.
class RefusedPort : public reader::PortIo {
public:
    explicit RefusedPort(PortAdvice advice = {}) : advice_(std::move(advice)) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    PortAdvice advice_;
};

// Stands in for a serial port that can carry no card, in the same way.
class UnsuitablePort : public reader::PortIo {
public:
    explicit UnsuitablePort(PortAdvice advice) : advice_(std::move(advice)) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    PortAdvice advice_;
};

// Stands in for a port that another program holds, in the same way.
class BusyPort : public reader::PortIo {
public:
    explicit BusyPort(PortAdvice advice) : advice_(std::move(advice)) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    PortAdvice advice_;
};

// Stands in for a port that could not be opened for a reason of the system's own: every
// operation fails with message and the advice, none touches hardware.
class FailedPort : public reader::PortIo {
public:
    explicit FailedPort(std::string message, PortAdvice advice = {})
        : message_(std::move(message)), advice_(std::move(advice)) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    std::string message_;
    PortAdvice advice_;
};

} // namespace ports
