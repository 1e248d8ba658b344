#include "parport_discovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace reader {

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<long> BaseAddressIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string first;
    if (!(in >> first) || !AllDigits(first) || first.size() > 6) {
        return std::nullopt;
    }
    return std::stol(first);
}

} // namespace

std::optional<ParportDevice> FindParportDevice(std::uint16_t portBase, const std::string& procRoot,
                                               const std::string& deviceRoot) {
    const std::string prefix = "parport";
    std::map<long, std::filesystem::path> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(procRoot, error)) {
        const std::string name = entry.path().filename().string();
        const std::string number = name.substr(std::min(name.size(), prefix.size()));
        if (name.compare(0, prefix.size(), prefix) == 0 && AllDigits(number) && number.size() < 6) {
            ports.emplace(std::stol(number), entry.path());
        }
    }
    for (const auto& [number, folder] : ports) {
        if (BaseAddressIn(folder / "base-addr") == portBase) {
            return ParportDevice{deviceRoot + "/" + prefix + std::to_string(number),
                                 (folder / "devices" / "active").string()};
        }
    }
    return std::nullopt;
}

} // namespace reader
