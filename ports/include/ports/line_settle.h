#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace ports {

// How long after a change of a serial port's lines its driver shows the card's answer on CTS,
// and why: a read waits this long after each change before it samples the card's output.
struct LineSettle {
    std::chrono::microseconds wait{0};
    std::string reason;
};

bool operator==(const LineSettle& a, const LineSettle& b);

// What the system records of a serial port's driver.
struct SerialDriver {
    // As the system names it: "ch341-uart", "ftdi_sio" on Linux, the service "FTSER2K" on
    // Windows; empty where the system names none.
    std::string name;
    // The polling interval of the port's interrupt endpoint, where the device has one.
    std::optional<std::chrono::microseconds> interruptInterval = std::nullopt;
    // FTDI's Windows driver: the device's latency timer, where the system records it.
    std::optional<std::chrono::milliseconds> latencyTimer = std::nullopt;
    // A UART whose modem status is a register of its own, read on each call.
    bool uart = false;
};

bool operator==(const SerialDriver& a, const SerialDriver& b);

// The wait a driver needs; nothing for one that reports no CTS at all, through which no card
// can be read.
std::optional<LineSettle> SettleFor(const SerialDriver& driver);

// For a driver the program does not know: longer than any known one takes.
constexpr std::chrono::milliseconds SafeSettle{20};

// "2.25 ms", "0 ms", "20 ms"
std::string MillisecondsText(std::chrono::microseconds wait);

} // namespace ports
