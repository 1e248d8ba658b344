/*
 * Looks through sysfs for a usb-serial tty whose USB device hangs on dummy_hcd and has the given
 * ids, and gives its path under /dev. It gives nothing until the driver is bound and the node
 * exists, so a caller can keep asking. If several match, the last one listed wins.
 */
#include "tty_node.h"

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <stdlib.h>
#include <unistd.h>

namespace test_board {

namespace {

// Sysfs writes ids as bare hex, such as 067b. An unreadable file gives nullopt, which equals no
// id.
std::optional<unsigned> HexFile(const std::string& path) {
    std::ifstream file(path);
    unsigned value = 0;
    if (file >> std::hex >> value) {
        return value;
    }
    return std::nullopt;
}

// The USB device above a tty's interface: /sys/devices/.../dummy_hcd.0/usbN/N-1/N-1:1.0/ttyUSBn.
bool OnBoard(const std::string& tty, std::uint16_t vendor, std::uint16_t product) {
    char resolved[PATH_MAX];
    const std::string link = "/sys/class/tty/" + tty + "/device";
    if (realpath(link.c_str(), resolved) == nullptr) {
        return false;
    }
    std::string device(resolved);
    // Keeps a real adapter with the same ids from being taken for the board.
    if (device.find("/dummy_hcd.") == std::string::npos) {
        return false;
    }
    device = device.substr(0, device.rfind('/')); // the interface
    device = device.substr(0, device.rfind('/')); // its device
    return HexFile(device + "/idVendor") == vendor && HexFile(device + "/idProduct") == product;
}

} // namespace

std::optional<std::string> BoardTty(std::uint16_t vendor, std::uint16_t product) {
    DIR* ttys = opendir("/sys/class/tty");
    if (ttys == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = readdir(ttys)) {
        const std::string name = entry->d_name;
        // The port's driver link comes once the driver's probe of it has ended well.
        if (name.rfind("ttyUSB", 0) == 0 && OnBoard(name, vendor, product) &&
            access(("/sys/class/tty/" + name + "/device/driver").c_str(), F_OK) == 0 &&
            access(("/dev/" + name).c_str(), F_OK) == 0) {
            found = "/dev/" + name;
        }
    }
    closedir(ttys);
    return found;
}

} // namespace test_board
