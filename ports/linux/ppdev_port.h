#pragma once

#include "ports/port_assessment.h"

#include <chrono>
#include <string>

namespace ports {

// What opening a port's device would do for this user now.
enum class DeviceAccess { Opens, Missing, Denied };

// Opens the device and closes it again, which claims nothing.
DeviceAccess ProbeDevice(const std::string& device);

// One try at claiming the port through its kernel device, waiting in the kernel for at most
// mayWait: the port claimed for as long as the port given lives; Busy while the kernel records
// a holder (a claim asked for then would be queued) or when the claim did not come in time;
// Unavailable when the device does not open; Failed, with a port that reports why, when the
// claim fails otherwise.
Opening ClaimPpdevPort(const std::string& device, const std::string& activeFile,
                       std::uint16_t portBase, std::chrono::milliseconds mayWait);

} // namespace ports
