#pragma once

#include "ports/offered_ports.h"

#include <optional>
#include <string>
#include <vector>

namespace ports {

// The kernel's list of its terminals, and where it shows which processes have files open.
constexpr char TtyClass[] = "/sys/class/tty";
constexpr char ProcessRecords[] = "/proc";

// The serial ports a card adapter may be: USB-serial boards (ttyUSBn), USB modems' ACM ports
// (ttyACMn) and UARTs (ttySn), each kind by number, with their drivers as the kernel records
// them. A ttySn whose type is 0 has no UART behind it and is left out; the system console's is
// marked as such: its lines are no adapter's. The device is set where deviceRoot has the node.
std::vector<ListedPort> ListSerialPorts(const std::string& ttyClass = TtyClass,
                                        const std::string& deviceRoot = "/dev");

// The services known to take serial boards that are running, by name ("ModemManager, brltty"),
// whoever runs them: a process's name is readable by all, its open files only by its user.
std::optional<std::string> RunningLineGrabbers(const std::string& procRoot = ProcessRecords);

// The name of another process that has device open, where this user may see it.
std::optional<std::string> SerialHolder(const std::string& device,
                                        const std::string& procRoot = ProcessRecords);

} // namespace ports
