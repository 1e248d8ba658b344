#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace reader {

struct ParportDevice {
    std::string device;
    // Names the driver that holds the port now, or "none".
    std::string activeFile;
};

// Finds the kernel's parport device for a base I/O address: the parportN whose base-addr file
// (decimal base, then the upper base, tab-separated) starts with that address. Unreadable or
// malformed entries are skipped.
std::optional<ParportDevice>
FindParportDevice(std::uint16_t portBase, const std::string& procRoot = "/proc/sys/dev/parport",
                  const std::string& deviceRoot = "/dev");

} // namespace reader
