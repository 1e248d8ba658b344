#include "ports/line_settle.h"

#include "card/ascii_text.h"

#include <tuple>

namespace ports {

namespace {

// How each driver the program knows learns of CTS.
enum class CtsReport {
    AskedOfChip,  // a control request on each read of the lines
    ByInterrupt,  // the last status the chip sent on its interrupt endpoint
    WithBulkData, // the status bytes at the head of each bulk packet, every latency period
    None,         // a modem's ACM port: CTS always reads asserted
};

struct KnownDriver {
    const char* name;
    CtsReport report;
};

// Linux's and Windows' names side by side: no name is both.
constexpr KnownDriver KnownDrivers[] = {
    {"ftdi_sio", CtsReport::AskedOfChip},
    {"cp210x", CtsReport::AskedOfChip},
    {"ch341-uart", CtsReport::ByInterrupt},
    {"pl2303", CtsReport::ByInterrupt},
    {"cdc_acm", CtsReport::None},
    {"FTSER2K", CtsReport::WithBulkData},
    {"usbser", CtsReport::None},
};

// FTDI's driver without a recorded latency timer uses its default.
constexpr std::chrono::milliseconds DefaultLatencyTimer{16};

LineSettle ByInterrupt(const std::string& name, std::chrono::microseconds interval) {
    // The chip samples its pins once an interval and reports in the first poll an interval
    // later: two intervals at most, and half of one for the chip's own work and the host's.
    const std::chrono::microseconds wait = interval * 5 / 2;
    return {wait, name + " reports the lines by interrupt every " + MillisecondsText(interval)};
}

LineSettle Unknown(const std::string& name) {
    const std::string driver = name.empty() ? "its driver" : "its driver, " + name + ",";
    return {SafeSettle, driver + " is not one the program knows, so the wait is a safe one"};
}

} // namespace

bool operator==(const LineSettle& a, const LineSettle& b) {
    return std::tie(a.wait, a.reason) == std::tie(b.wait, b.reason);
}

bool operator==(const SerialDriver& a, const SerialDriver& b) {
    return std::tie(a.name, a.interruptInterval, a.latencyTimer, a.uart) ==
           std::tie(b.name, b.interruptInterval, b.latencyTimer, b.uart);
}

std::optional<LineSettle> SettleFor(const SerialDriver& driver) {
    if (driver.uart) {
        return LineSettle{{}, "a UART: CTS is its own register, read at once"};
    }
    for (const KnownDriver& known : KnownDrivers) {
        // Windows' service names are in any case.
        if (card::AsciiLower(driver.name) != card::AsciiLower(known.name)) {
            continue;
        }
        switch (known.report) {
        case CtsReport::AskedOfChip:
            return LineSettle{{}, driver.name + " asks the chip on each read of CTS"};
        case CtsReport::ByInterrupt:
            if (driver.interruptInterval && driver.interruptInterval->count() > 0) {
                return ByInterrupt(driver.name, *driver.interruptInterval);
            }
            // The system records no interval: nothing to go by.
            return Unknown(driver.name);
        case CtsReport::WithBulkData: {
            const std::chrono::milliseconds latency =
                driver.latencyTimer.value_or(DefaultLatencyTimer);
            // A latency period, and a USB frame on each side of it.
            const std::chrono::microseconds wait = latency + std::chrono::milliseconds(2);
            return LineSettle{wait, driver.name + " reports the lines with its data every " +
                                        MillisecondsText(latency) + " (the latency timer)"};
        }
        case CtsReport::None:
            return std::nullopt;
        }
    }
    return Unknown(driver.name);
}

std::string MillisecondsText(std::chrono::microseconds wait) {
    const long long us = wait.count();
    std::string text = std::to_string(us / 1000);
    if (const long long fraction = us % 1000; fraction != 0) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text + " ms";
}

} // namespace ports
