/*
 * Turns the kernel's text records of parallel ports into ListedPort entries. ListParports walks
 * the numbered folders below procRoot, takes the addresses from base-addr, then adds the device
 * node and the holder through the path helpers below. A folder without a usable base address is
 * dropped, while a missing ECP base, node or holder only leaves that field unset.
 */
#include "parport_records.h"

#include "record_files.h"

#include "card/ascii_text.h"

#include <algorithm>
#include <unistd.h>

namespace ports {

namespace {

const std::string Prefix = "parport";

// A decimal I/O address; nothing for 0, a negative one or one past 16 bits.
std::optional<std::uint16_t> Address(const std::string& text) {
    // Five digits are enough for 65535 and keep std::stoul far from overflow; 99999 gets past this
    // check and is turned down by the range check below.
    if (!card::AllDigits(text) || text.size() > 5) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text);
    if (value == 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The words of a line, split at blanks and tabs.
std::vector<std::string> WordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::size_t end = 0;
    while (true) {
        const std::size_t start = line.find_first_not_of(" \t\r", end);
        if (start == std::string::npos) {
            return words;
        }
        // At the last word end may become npos: substr then takes the rest of the line, and the
        // next search finds nothing and ends the loop.
        end = line.find_first_of(" \t\r", start);
        words.push_back(line.substr(start, end - start));
    }
}

// The words of base-addr: the decimal base, then the ECP base.
std::vector<std::string> BaseAddressWords(const std::string& folder) {
    return WordsOf(FirstLineOf(folder + "/base-addr").value_or(std::string()));
}

} // namespace

std::vector<ListedPort> ListParports(const std::string& procRoot, const std::string& deviceRoot) {
    std::vector<ListedPort> listed;
    for (const auto& [number, folder] : NumberedEntries(procRoot, Prefix)) {
        const std::vector<std::string> words = BaseAddressWords(folder);
        // A line of 888, a tab and 1912 gives the base 0x378 and the ECP base 0x778.
        const auto address = words.empty() ? std::nullopt : Address(words[0]);
        if (!address) {
            continue;
        }
        ListedPort port;
        port.name = Prefix + std::to_string(number);
        port.base = *address;
        // The kernel gives 0 (or -1) for a port without ECP registers.
        port.ecpBase = words.size() > 1 ? Address(words[1]) : std::nullopt;
        // DeviceOf and ActiveFileOf build their paths from port.name, so the name has to be set
        // before either is called.
        const std::string device = DeviceOf(port, deviceRoot);
        if (::access(device.c_str(), F_OK) == 0) {
            port.device = device;
        }
        port.holder = ParportHolder(ActiveFileOf(port, procRoot));
        listed.push_back(port);
    }
    return listed;
}

std::string ActiveFileOf(const ListedPort& port, const std::string& procRoot) {
    return procRoot + "/" + port.name + "/devices/active";
}

std::string DeviceOf(const ListedPort& port, const std::string& deviceRoot) {
    return deviceRoot + "/" + port.name;
}

std::optional<std::string> ParportHolder(const std::string& activeFile) {
    return FirstLineOf(activeFile);
}

bool ParportDriverLoaded(const std::string& moduleRoot) {
    return ::access((moduleRoot + "/parport_pc").c_str(), F_OK) == 0;
}

} // namespace ports
