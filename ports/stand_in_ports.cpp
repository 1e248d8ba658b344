/*
 * Stands in for a port that could not be used: the constructors build the exception up front, and
 * every later read or write throws that same one.
 */
#include "ports/stand_in_ports.h"

#include "ports/port_error.h"

namespace ports {

namespace {

// SerialPortRefused::For decides by the cause: one it accepts gives SerialPortRefused, any other
// PrivilegedInstruction.
std::exception_ptr Refusal(const PortAdvice& advice) {
    if (SerialPortRefused::For(advice.cause)) {
        return std::make_exception_ptr(SerialPortRefused(advice));
    }
    return std::make_exception_ptr(PrivilegedInstruction(advice));
}

} // namespace

void StandInPort::WritePort(std::uint16_t, std::uint16_t) {
    std::rethrow_exception(error_);
}

std::uint16_t StandInPort::ReadPort(std::uint16_t) {
    std::rethrow_exception(error_);
}

RefusedPort::RefusedPort(PortAdvice advice) : StandInPort(Refusal(advice)) {}

BusyPort::BusyPort(PortAdvice advice)
    : StandInPort(std::make_exception_ptr(PortBusy(std::move(advice)))) {}

FailedPort::FailedPort(const std::string& message, PortAdvice advice)
    : StandInPort(std::make_exception_ptr(PortFailed(message, std::move(advice)))) {}

} // namespace ports
