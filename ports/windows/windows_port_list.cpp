/*
 * Builds the list of ports from two sources: the records of the Ports class, then the entries of
 * SERIALCOMM for names the class did not have. The first pass handles one device at a time, so
 * NextDevice must succeed before any other record is asked for. Parallel ports go straight into
 * the result, while serial ones are gathered apart, sorted by number and appended. The set of COM
 * names links the two passes and keeps the second from adding a port again.
 */
#include "windows_port_list.h"

#include "card/ascii_text.h"

#include <algorithm>
#include <set>

namespace ports {

namespace {

// A prefix in any case and a number, in upper case: "LPT3" from "lpt3", but not "LPT" or
// "LPTENUM".
std::optional<std::string> NumberedName(const std::wstring& name, const char* prefix) {
    const std::string start = prefix;
    // At least one and at most three characters may follow the prefix: "COM256" passes, "COM1000"
    // does not.
    if (name.size() <= start.size() || name.size() > start.size() + 3) {
        return std::nullopt;
    }
    std::string narrow;
    for (const wchar_t c : name) {
        if (c > 0x7F) {
            return std::nullopt;
        }
        narrow += static_cast<char>(c);
    }
    narrow = card::AsciiUpper(narrow);
    if (narrow.compare(0, start.size(), start) != 0 ||
        !card::AllDigits(narrow.substr(start.size()))) {
        return std::nullopt;
    }
    return narrow;
}

// Service names are ASCII; anything else names no driver the program knows.
std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        narrow += c > 0 && c <= 0x7F ? static_cast<char>(c) : '?';
    }
    return narrow;
}

bool OverBluetooth(PortsClassRecords& records) {
    return card::AsciiLower(Narrow(records.Enumerator().value_or(L""))) == "bthenum" ||
           card::AsciiLower(Narrow(records.Service().value_or(L""))) == "bthmodem";
}

SerialDriver DriverOf(PortsClassRecords& records) {
    SerialDriver driver;
    driver.name = Narrow(records.Service().value_or(L""));
    // Windows' own driver of the PC's 16550 UARTs.
    driver.uart = card::AsciiLower(driver.name) == "serial";
    // A value outside 1 to 255 is treated as no record, and the driver's latency timer keeps its
    // default.
    if (const auto latency = records.LatencyTimer(); latency && *latency > 0 && *latency <= 255) {
        driver.latencyTimer = std::chrono::milliseconds(*latency);
    }
    return driver;
}

// Windows' own driver of Bluetooth links names their devices so.
bool BluetoothDevice(const std::wstring& device) {
    return card::AsciiLower(Narrow(device)).rfind("\\device\\bthmodem", 0) == 0;
}

ListedPort ComPort(const std::string& name, const SerialDriver& driver) {
    ListedPort port;
    port.name = name;
    port.kind = PortKind::Serial;
    // The form that opens every COM port; a bare name opens COM1 to COM9 only.
    port.device = "\\\\.\\" + name;
    port.driver = driver;
    return port;
}

// Needs a name that NumberedName accepted with a three-letter prefix: "COM12" gives 12, and
// std::stoul would throw where no digits follow.
unsigned long NumberOf(const ListedPort& port) {
    return std::stoul(port.name.substr(3));
}

// The whole range must fit in 16 bits: 0x378 to 0x37F gives 0x378, while an end of 0x10000 gives
// nothing.
std::optional<std::uint16_t> Address(const IoRange& range) {
    if (range.start == 0 || range.end < range.start || range.end > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(range.start);
}

} // namespace

std::vector<ListedPort> ListWindowsPorts(PortsClassRecords& records,
                                         const std::vector<SerialCommEntry>& serialComm) {
    std::vector<ListedPort> listed;
    std::vector<ListedPort> serial;
    // The class's COM ports, those left out among them.
    std::set<std::string> inClass;
    while (records.NextDevice()) {
        const std::optional<std::wstring> portName = records.PortName();
        if (!portName) {
            continue;
        }
        if (const auto name = NumberedName(*portName, "COM")) {
            // Recorded before the Bluetooth test, so that a port left out here is not brought back
            // by its SERIALCOMM entry.
            inClass.insert(*name);
            if (!OverBluetooth(records)) {
                serial.push_back(ComPort(*name, DriverOf(records)));
            }
            continue;
        }
        const std::optional<std::string> name = NumberedName(*portName, "LPT");
        if (!name) {
            continue;
        }
        const std::vector<IoRange> ranges = records.AllocatedIoRanges();
        // The first range alone decides: if it is unusable the port is dropped, even when a later
        // one would do.
        const std::optional<std::uint16_t> base =
            ranges.empty() ? std::nullopt : Address(ranges.front());
        if (!base) {
            continue;
        }
        ListedPort port;
        port.name = *name;
        port.base = *base;
        if (ranges.size() > 1) {
            port.ecpBase = Address(ranges[1]);
        }
        listed.push_back(port);
    }
    for (const SerialCommEntry& entry : serialComm) {
        const auto name = NumberedName(entry.portName, "COM");
        // The insertion also drops a name that SERIALCOMM itself repeats.
        if (name && inClass.insert(*name).second && !BluetoothDevice(entry.device)) {
            serial.push_back(ComPort(*name, SerialDriver{}));
        }
    }
    // Compares numbers, as text order would put COM10 before COM2.
    std::stable_sort(serial.begin(), serial.end(), [](const ListedPort& a, const ListedPort& b) {
        return NumberOf(a) < NumberOf(b);
    });
    listed.insert(listed.end(), serial.begin(), serial.end());
    return listed;
}

} // namespace ports
