#pragma once

#include "ports/offered_ports.h"

#include <optional>
#include <string>
#include <vector>

namespace ports {

// Linux's records of its parallel ports, and the folder of their devices.
constexpr char ParportRecords[] = "/proc/sys/dev/parport";
constexpr char DeviceFolder[] = "/dev";
// Where the kernel records its loaded modules, and those built in that take parameters.
constexpr char ModuleRecords[] = "/sys/module";

// Every port the kernel registered, by its number: parportN with its base-addr file (decimal
// base, then the ECP base, tab-separated), the holder in devices/active and the node
// deviceRoot/parportN where it exists. Unreadable or malformed entries are skipped.
std::vector<ListedPort> ListParports(const std::string& procRoot = ParportRecords,
                                     const std::string& deviceRoot = DeviceFolder);

// The file in which the kernel names the driver that holds a listed port now.
std::string ActiveFileOf(const ListedPort& port, const std::string& procRoot = ParportRecords);

// The port's device node, whether or not it exists now.
std::string DeviceOf(const ListedPort& port, const std::string& deviceRoot = DeviceFolder);

// The driver named in a port's devices/active file ("none" when free); nothing when the file
// cannot be read or is empty.
std::optional<std::string> ParportHolder(const std::string& activeFile);

// Whether the PC's own parallel-port driver, parport_pc, is loaded: where it is and lists no
// port, the PC has none.
bool ParportDriverLoaded(const std::string& moduleRoot = ModuleRecords);

} // namespace ports
