#include "serial_records.h"

#include "record_files.h"

#include <climits>
#include <dirent.h>
#include <unistd.h>

namespace ports {

namespace {

// Boards that are plugged in for the card come before the machine's own UARTs.
const char* const SerialPrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};

bool HasUart(const std::string& folder) {
    const auto type = FirstLineOf(folder + "/type");
    return type && !type->empty() && *type != "0";
}

std::optional<std::string> LinkTarget(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof(target));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target)) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

bool HasOpen(const std::string& processFolder, const std::string& device) {
    DIR* fds = ::opendir((processFolder + "/fd").c_str());
    if (fds == nullptr) {
        return false;
    }
    bool open = false;
    while (const dirent* entry = ::readdir(fds)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && LinkTarget(processFolder + "/fd/" + name) == device) {
            open = true;
            break;
        }
    }
    ::closedir(fds);
    return open;
}

} // namespace

std::vector<ListedPort> ListSerialPorts(const std::string& ttyClass,
                                        const std::string& deviceRoot) {
    std::vector<ListedPort> listed;
    for (const std::string prefix : SerialPrefixes) {
        for (const auto& [number, folder] : NumberedEntries(ttyClass, prefix)) {
            if (prefix == "ttyS" && !HasUart(folder)) {
                continue;
            }
            ListedPort port;
            port.name = prefix + std::to_string(number);
            port.kind = PortKind::Serial;
            const std::string device = deviceRoot + "/" + port.name;
            if (::access(device.c_str(), F_OK) == 0) {
                port.device = device;
            }
            listed.push_back(port);
        }
    }
    return listed;
}

std::optional<std::string> SerialHolder(const std::string& device, const std::string& procRoot) {
    const std::string self = std::to_string(::getpid());
    for (const auto& [pid, folder] : NumberedEntries(procRoot, "")) {
        if (std::to_string(pid) != self && HasOpen(folder, device)) {
            return FirstLineOf(folder + "/comm").value_or("pid " + std::to_string(pid));
        }
    }
    return std::nullopt;
}

} // namespace ports
