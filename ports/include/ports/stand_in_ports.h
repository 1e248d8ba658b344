#pragma once

#include "ports/port_advice.h"
#include "reader/port_io.h"

#include <exception>
#include <string>

namespace ports {

// Stands in for a port that cannot be used: every operation throws the error it was made with,
// and none touches hardware.
class StandInPort : public reader::PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

protected:
    explicit StandInPort(std::exception_ptr error) : error_(std::move(error)) {}

private:
    std::exception_ptr error_;
};

// A port the program may not address: Privileged instruction, or a serial port's own refusal,
// with the advice.
class RefusedPort : public StandInPort {
public:
    explicit RefusedPort(PortAdvice advice = {});
};

// A port that another program holds.
class BusyPort : public StandInPort {
public:
    explicit BusyPort(PortAdvice advice);
};

// A port that could not be opened for a reason of the system's own: message, and the advice.
class FailedPort : public StandInPort {
public:
    explicit FailedPort(const std::string& message, PortAdvice advice = {});
};

} // namespace ports
