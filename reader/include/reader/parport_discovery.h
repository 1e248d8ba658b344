#pragma once

#include "reader/offered_ports.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reader {

// Linux's records of its parallel ports; built for Linux only.
constexpr char ParportRecords[] = "/proc/sys/dev/parport";
constexpr char DeviceFolder[] = "/dev";

struct ParportDevice {
    std::string device;
    // Names the driver that holds the port now, or "none".
    std::string activeFile;
};

// Every port the kernel registered, by its number: parportN with its base-addr file (decimal
// base, then the ECP base, tab-separated), the holder in devices/active and the node
// deviceRoot/parportN where it exists. Unreadable or malformed entries are skipped.
std::vector<ListedPort> ListParports(const std::string& procRoot = ParportRecords,
                                     const std::string& deviceRoot = DeviceFolder);

// Finds the kernel's parport device for a base I/O address, matched by base address.
std::optional<ParportDevice> FindParportDevice(std::uint16_t portBase,
                                               const std::string& procRoot = ParportRecords,
                                               const std::string& deviceRoot = DeviceFolder);

// The driver named in a port's devices/active file ("none" when free); nothing when the file
// cannot be read or is empty.
std::optional<std::string> ParportHolder(const std::string& activeFile);

} // namespace reader
