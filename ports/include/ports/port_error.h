#pragma once

#include "ports/offered_ports.h"
#include "ports/port_advice.h"

#include <stdexcept>
#include <string>

namespace ports {

// A port the program could not use, and why, when that is known.
class PortAccessError : public std::runtime_error {
public:
    PortAccessError(const std::string& text, PortAdvice advice)
        : std::runtime_error(text), advice_(std::move(advice)) {}
    const PortAdvice& advice() const { return advice_; }

private:
    PortAdvice advice_;
};

// Raised by the first port operation when the system does not let the program address the port.
class PrivilegedInstruction : public PortAccessError {
public:
    explicit PrivilegedInstruction(PortAdvice advice = {})
        : PortAccessError("Privileged instruction", std::move(advice)) {}
};

// Raised by the first port operation on a serial port the user may not open or that is gone:
// "Privileged instruction" is the parallel port's fault alone.
class SerialPortRefused : public PortAccessError {
public:
    explicit SerialPortRefused(PortAdvice advice)
        : PortAccessError(advice.cause == Cause::NotInGroupDialout ||
                                  advice.cause == Cause::NoBitBangAccess ||
                                  advice.cause == Cause::ConsolePort
                              ? "Serial port access denied"
                              : "Serial port not found",
                          advice) {}

    // Whether a refusal for this cause is a serial port's.
    static bool For(Cause cause) {
        return cause == Cause::NotInGroupDialout || cause == Cause::NoSerialDevice ||
               cause == Cause::NoComPort || cause == Cause::NoSuchSerialPort ||
               cause == Cause::NoBitBangAccess || cause == Cause::ConsolePort;
    }
};

// Raised by the first port operation when another program holds the port.
class PortBusy : public PortAccessError {
public:
    explicit PortBusy(PortAdvice advice = {})
        : PortAccessError(advice.cause == Cause::SerialPortHeld ||
                                  advice.cause == Cause::ComPortInUse ||
                                  advice.cause == Cause::UsbDeviceClaimed
                              ? "Serial port busy"
                              : "Parallel port busy",
                          advice) {}
};

// Raised when a port's call fails for the system's reason, which the text gives.
class PortFailed : public PortAccessError {
public:
    PortFailed(const std::string& text, PortAdvice advice)
        : PortAccessError(text, std::move(advice)) {}
};

// A name that names no port the machine offers: nothing is opened, and the advice lists the
// ports it does offer.
class PortNotOffered : public PortAccessError {
public:
    PortNotOffered(const std::string& name, const std::vector<OfferedPort>& offered)
        : PortAccessError("'" + name + "' is not a port this machine offers",
                          {Cause::PortNotOffered, std::nullopt, OfferedPortList(offered)}) {}
};

// A name of a port the machine does not offer: a serial port's is a board not plugged in,
// any other a name of no port.
[[noreturn]] inline void RefuseUnoffered(const std::string& name,
                                         const std::vector<OfferedPort>& offered) {
    if (NamesASerialPort(name)) {
        throw SerialPortRefused({Cause::NoSuchSerialPort, std::nullopt, name});
    }
    throw PortNotOffered(name, offered);
}

} // namespace ports
