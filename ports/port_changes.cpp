#include "ports/port_changes.h"

#include "ports/offered_ports.h"

#include <string>
#include <vector>

namespace ports {

namespace {

// The message's NUL-ended fields; a last one without its NUL was cut short.
std::vector<std::string_view> Fields(std::string_view message) {
    std::vector<std::string_view> fields;
    for (std::size_t end = message.find('\0'); end != std::string_view::npos;
         end = message.find('\0')) {
        fields.push_back(message.substr(0, end));
        message.remove_prefix(end + 1);
    }
    return fields;
}

// WM_DEVICECHANGE and what it carries, as Windows' headers number them.
constexpr std::uint32_t DeviceChangeMessage = 0x0219;
constexpr std::uintptr_t DeviceArrival = 0x8000;
constexpr std::uintptr_t DeviceRemoveComplete = 0x8004;
constexpr std::uint32_t PortDeviceType = 3;

} // namespace

bool UeventChangesSerialPorts(std::string_view message) {
    const std::vector<std::string_view> fields = Fields(message);
    // The kernel's own start with "ACTION@DEVPATH"; udev's relayed ones with "libudev".
    if (fields.empty() || fields.front().find('@') == std::string_view::npos) {
        return false;
    }
    std::string_view action;
    std::string_view subsystem;
    std::string_view name;
    std::string_view type;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        const std::size_t equals = field.find('=');
        const std::string_view key = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        if (key == "ACTION") {
            action = value;
        } else if (key == "SUBSYSTEM") {
            subsystem = value;
        } else if (key == "DEVNAME") {
            name = value;
        } else if (key == "DEVTYPE") {
            type = value;
        }
    }
    if (subsystem == "tty") {
        return (action == "add" || action == "remove") && NamesASerialPort(std::string(name));
    }
    // A tty comes while its driver is being bound, before the kernel records which driver it
    // is: the binding that follows says.
    const bool usbSerial =
        subsystem == "usb-serial" || (subsystem == "usb" && type == "usb_interface");
    return usbSerial && (action == "bind" || action == "unbind");
}

bool WindowMessageChangesPorts(std::uint32_t message, std::uintptr_t wParam,
                               std::optional<std::uint32_t> deviceType) {
    return message == DeviceChangeMessage &&
           (wParam == DeviceArrival || wParam == DeviceRemoveComplete) &&
           deviceType == PortDeviceType;
}

} // namespace ports
