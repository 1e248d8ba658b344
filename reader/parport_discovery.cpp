/*
 * Reads the kernel's parport records from a folder tree and turns them into ports with base
 * address, device path and holder. ParportFolders picks out the numbered folders, and both public
 * functions walk its result and parse base-addr through Address. A folder that does not parse is
 * passed over, so one bad entry does not hide the others.
 */
#include "reader/parport_discovery.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

namespace reader {

namespace {

const std::string Prefix = "parport";

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A decimal I/O address; nothing for 0, a negative one or one past 16 bits.
std::optional<std::uint16_t> Address(const std::string& text) {
    // The length check comes first so that std::stoul cannot overflow and throw. "888" gives
    // 0x378, "-1" fails on its sign, and "65536" passes here but fails the range check below.
    if (!AllDigits(text) || text.size() > 5) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text);
    if (value == 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::string> FirstLineOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    return line;
}

// The kernel's parportN folders, by number.
std::map<long, std::filesystem::path> ParportFolders(const std::string& procRoot) {
    // Keyed by number, so parport2 comes before parport10, which sorting by name would reverse.
    std::map<long, std::filesystem::path> ports;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string name = entry.path().filename().string();
        // The min keeps substr from throwing on names shorter than the prefix.
        const std::string number = name.substr(std::min(name.size(), Prefix.size()));
        // At most five digits, so std::stol cannot overflow; a bare "parport" fails for want of a
        // digit.
        if (name.compare(0, Prefix.size(), Prefix) == 0 && AllDigits(number) && number.size() < 6) {
            ports.emplace(std::stol(number), entry.path());
        }
    }
    return ports;
}

} // namespace

std::vector<ListedPort> ListParports(const std::string& procRoot, const std::string& deviceRoot) {
    std::vector<ListedPort> listed;
    for (const auto& [number, folder] : ParportFolders(procRoot)) {
        std::ifstream in(folder / "base-addr");
        std::string base;
        std::string ecp;
        if (!(in >> base)) {
            continue;
        }
        in >> ecp;
        const auto address = Address(base);
        if (!address) {
            continue;
        }
        ListedPort port;
        port.name = Prefix + std::to_string(number);
        port.base = *address;
        // The kernel gives 0 (or -1) for a port without ECP registers.
        port.ecpBase = Address(ecp);
        const std::string device = deviceRoot + "/" + port.name;
        std::error_code error;
        if (std::filesystem::exists(device, error)) {
            port.device = device;
        }
        port.holder = FirstLineOf(folder / "devices" / "active");
        listed.push_back(port);
    }
    return listed;
}

std::optional<ParportDevice> FindParportDevice(std::uint16_t portBase, const std::string& procRoot,
                                               const std::string& deviceRoot) {
    for (const auto& [number, folder] : ParportFolders(procRoot)) {
        std::ifstream in(folder / "base-addr");
        std::string base;
        // A base that does not parse gives an empty optional, which equals no address, so a
        // portBase of 0 finds nothing.
        if (in >> base && Address(base) == portBase) {
            return ParportDevice{deviceRoot + "/" + Prefix + std::to_string(number),
                                 (folder / "devices" / "active").string()};
        }
    }
    return std::nullopt;
}

} // namespace reader
