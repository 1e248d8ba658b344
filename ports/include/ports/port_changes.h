#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace ports {

// Whether one of the kernel's device events (a uevent: "add@/devices/...", then NUL-ended
// fields such as ACTION=add, SUBSYSTEM=tty, DEVNAME=ttyUSB0) tells of a serial port that came
// or went, or of a USB-serial driver taken from or given to a board, which changes what the
// port's records say. Anything else, and a message cut short before it says so, does not.
bool UeventChangesSerialPorts(std::string_view message);

// Whether a window message (its number and wParam, and the type in the header its lParam points
// to, where it has one) is Windows' word that a port arrived or was removed: WM_DEVICECHANGE
// with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE for a device of type DBT_DEVTYP_PORT.
bool WindowMessageChangesPorts(std::uint32_t message, std::uintptr_t wParam,
                               std::optional<std::uint32_t> deviceType);

// Messages of the system's own that come on a descriptor while ports come and go, read only
// when they are there: nothing looks at the ports again and again.
class PortChangeSocket {
public:
    virtual ~PortChangeSocket() = default;
    // Readable while messages wait.
    virtual int descriptor() const = 0;
    // Reads every message waiting, without waiting for more: whether any of them may have
    // changed the serial ports.
    virtual bool Take() = 0;
};

// Linux's: the kernel's device events, on a netlink socket of the program's own. None where the
// system sends no such messages or the socket cannot be had.
std::unique_ptr<PortChangeSocket> OpenPortChangeSocket();

} // namespace ports
