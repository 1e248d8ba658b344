#include "ports/stand_in_ports.h"

#include "ports/port_error.h"

#include <stdexcept>

namespace ports {

namespace {

[[noreturn]] void Refuse(const PortAdvice& advice) {
    if (SerialPortRefused::For(advice.cause)) {
        throw SerialPortRefused(advice);
    }
    throw PrivilegedInstruction(advice);
}

} // namespace

void RefusedPort::WritePort(std::uint16_t, std::uint16_t) {
    Refuse(advice_);
}

std::uint16_t RefusedPort::ReadPort(std::uint16_t) {
    Refuse(advice_);
}

void UnsuitablePort::WritePort(std::uint16_t, std::uint16_t) {
    throw PortUnsuitable(advice_);
}

std::uint16_t UnsuitablePort::ReadPort(std::uint16_t) {
    throw PortUnsuitable(advice_);
}

void BusyPort::WritePort(std::uint16_t, std::uint16_t) {
    throw PortBusy(advice_);
}

std::uint16_t BusyPort::ReadPort(std::uint16_t) {
    throw PortBusy(advice_);
}

void FailedPort::WritePort(std::uint16_t, std::uint16_t) {
    throw PortFailed(message_, advice_);
}

std::uint16_t FailedPort::ReadPort(std::uint16_t) {
    throw PortFailed(message_, advice_);
}

} // namespace ports
