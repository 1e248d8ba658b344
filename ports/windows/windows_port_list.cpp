#include "windows_port_list.h"

#include "card/ascii_text.h"

namespace ports {

namespace {

// "LPT" in any case and a number: "LPT3" but not "LPT" or "LPTENUM".
std::optional<std::string> ParallelPortName(const std::wstring& name) {
    if (name.size() < 4 || name.size() > 6) {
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
    const std::string digits = narrow.substr(3);
    if (narrow.compare(0, 3, "LPT") != 0 || !card::AllDigits(digits)) {
        return std::nullopt;
    }
    return narrow;
}

std::optional<std::uint16_t> Address(const IoRange& range) {
    if (range.start == 0 || range.end < range.start || range.end > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(range.start);
}

} // namespace

std::vector<ListedPort> ListWindowsPorts(PortsClassRecords& records) {
    std::vector<ListedPort> listed;
    while (records.NextDevice()) {
        const std::optional<std::wstring> portName = records.PortName();
        const std::optional<std::string> name =
            portName ? ParallelPortName(*portName) : std::nullopt;
        if (!name) {
            continue;
        }
        const std::vector<IoRange> ranges = records.AllocatedIoRanges();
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
    return listed;
}

} // namespace ports
