/*
 * Two ports whose every read and write throws, PrivilegedInstruction from one and PortBusy from
 * the other, so that no caller gets a made-up value.
 */
#include "reader/refused_port.h"

#include "port_busy.h"
#include "reader/privileged_instruction.h"

namespace reader {

void RefusedPort::WritePort(std::uint16_t, std::uint16_t) {
    throw PrivilegedInstruction();
}

std::uint16_t RefusedPort::ReadPort(std::uint16_t) {
    throw PrivilegedInstruction();
}

void BusyPort::WritePort(std::uint16_t, std::uint16_t) {
    throw PortBusy();
}

std::uint16_t BusyPort::ReadPort(std::uint16_t) {
    throw PortBusy();
}

} // namespace reader
