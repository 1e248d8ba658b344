/*
 * Lists serial ports from the kernel's tty class folder and finds which processes may be using
 * them. ListSerialPorts reads the console names and the folder's entries once, then goes through
 * the prefixes in order and fills in each port from small files and symbolic links below its
 * folder. DriverOf and UsbDeviceOf climb from the port's device link to the USB interface and the
 * USB device above it. RunningLineGrabbers and SerialHolder walk the numbered process folders
 * instead, the first comparing process names, the second open descriptors.
 */
#include "serial_records.h"

#include "record_files.h"

#include "card/ascii_text.h"

#include <chrono>
#include <climits>
#include <dirent.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace ports {

namespace {

// Boards that are plugged in for the card come before the machine's own UARTs.
const char* const SerialPrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};

// A missing or blank type file counts as no UART, just as type 0 does.
bool HasUart(const std::string& folder) {
    const auto type = FirstLineOf(folder + "/type");
    return type && !type->empty() && *type != "0";
}

std::optional<std::string> LinkTarget(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof(target));
    // readlink cuts a long target short without an error and adds no terminating zero, so a length
    // that fills the buffer may be a truncated path and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target)) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

// The terminals the kernel writes its console to: "tty0 ttyS0".
std::set<std::string> ConsoleTerminals(const std::string& ttyClass) {
    std::set<std::string> names;
    std::istringstream active(FirstLineOf(ttyClass + "/console/active").value_or(""));
    for (std::string name; active >> name;) {
        names.insert(name);
    }
    return names;
}

// "1ms", "125us", as the kernel writes an endpoint's interval.
std::optional<std::chrono::microseconds> IntervalText(const std::string& text) {
    std::size_t digits = 0;
    // Seven digits at most keep std::stol in range; an eighth stays in the unit, which then
    // matches neither "ms" nor "us". For "125us" digits ends at 3, the value is 125 and the unit
    // "us".
    while (digits < text.size() && digits < 7 && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    const long value = std::stol(text.substr(0, digits));
    const std::string unit = text.substr(digits);
    if (unit == "ms") {
        return std::chrono::milliseconds(value);
    }
    if (unit == "us") {
        return std::chrono::microseconds(value);
    }
    return std::nullopt;
}

// The polling interval of an interrupt IN endpoint among folder's ep_NN entries.
std::optional<std::chrono::microseconds> InterruptInterval(const std::string& folder) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return std::nullopt;
    }
    std::optional<std::chrono::microseconds> interval;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string endpoint = folder + "/" + entry->d_name;
        if (std::string(entry->d_name).compare(0, 3, "ep_") == 0 &&
            FirstLineOf(endpoint + "/type") == "Interrupt" &&
            FirstLineOf(endpoint + "/direction") == "in") {
            // The first interrupt IN endpoint decides, even when its interval cannot be parsed and
            // the result stays empty.
            interval = IntervalText(FirstLineOf(endpoint + "/interval").value_or(""));
            break;
        }
    }
    ::closedir(entries);
    return interval;
}

// A USB-serial board's tty hangs under its port's device, whose parent is the USB interface
// with the endpoints; an ACM port's device is the interface itself.
SerialDriver DriverOf(const std::string& folder, bool uart) {
    SerialDriver driver;
    driver.uart = uart;
    if (const auto target = LinkTarget(folder + "/device/driver")) {
        // The link ends in the driver's name, so the part after the last slash is kept; without a
        // slash, npos + 1 wraps to 0 and the whole target is taken.
        driver.name = target->substr(target->rfind('/') + 1);
    }
    // device is a symbolic link, and the system resolves ".." after following it, so this is the
    // parent of the link's target and not folder itself.
    driver.interruptInterval = InterruptInterval(folder + "/device/..");
    if (!driver.interruptInterval) {
        driver.interruptInterval = InterruptInterval(folder + "/device");
    }
    return driver;
}

// A number of the kernel's records: a USB device's numbers in hex, its place in decimal.
std::optional<unsigned long> NumberIn(const std::string& file, int base) {
    const std::optional<std::string> text = FirstLineOf(file);
    // Eight digits, even in hex, stay within 32 bits, so std::stoul cannot overflow.
    if (!text || text->size() > 8 ||
        !(base == 16 ? card::AllHexDigits(*text) : card::AllDigits(*text))) {
        return std::nullopt;
    }
    return std::stoul(*text, nullptr, base);
}

// A USB-serial board's device is the parent of the interface its port's device hangs under.
std::optional<UsbDevice> UsbDeviceOf(const std::string& folder) {
    const std::string device = folder + "/device/../..";
    const auto vendor = NumberIn(device + "/idVendor", 16);
    const auto product = NumberIn(device + "/idProduct", 16);
    const auto release = NumberIn(device + "/bcdDevice", 16);
    const auto bus = NumberIn(device + "/busnum", 10);
    const auto address = NumberIn(device + "/devnum", 10);
    // All five numbers or none: a device that is unplugged between two reads gives no half-filled
    // record.
    if (!vendor || !product || !release || !bus || !address) {
        return std::nullopt;
    }
    return UsbDevice{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product),
                     static_cast<std::uint16_t>(*release), static_cast<int>(*bus),
                     static_cast<int>(*address)};
}

bool HasOpen(const std::string& processFolder, const std::string& device) {
    DIR* fds = ::opendir((processFolder + "/fd").c_str());
    if (fds == nullptr) {
        return false;
    }
    bool open = false;
    while (const dirent* entry = ::readdir(fds)) {
        const std::string name = entry->d_name;
        // The comparison is of text, so device must be spelled as the kernel's link shows it. A
        // link that cannot be read is an empty optional and equals no path.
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
    const std::set<std::string> console = ConsoleTerminals(ttyClass);
    // Read once for every kind: the window lists the ports as it starts.
    const std::vector<std::string> names = EntriesOf(ttyClass);
    for (const std::string prefix : SerialPrefixes) {
        const bool uarts = prefix == "ttyS";
        for (const auto& [number, folder] : NumberedEntries(ttyClass, prefix, names)) {
            ListedPort port;
            port.name = prefix + std::to_string(number);
            // Only the ttyS kind is checked for a type; the plugged-in kinds are listed without
            // it.
            if (uarts && !HasUart(folder)) {
                continue;
            }
            port.console = console.count(port.name) != 0;
            port.kind = PortKind::Serial;
            port.driver = DriverOf(folder, uarts);
            // Only for ttyUSB does the USB device lie two levels above the port's device. An ACM
            // port's device is the interface itself, so the same path would climb past the USB
            // device.
            if (prefix == std::string("ttyUSB")) {
                port.usb = UsbDeviceOf(folder);
            }
            const std::string device = deviceRoot + "/" + port.name;
            if (::access(device.c_str(), F_OK) == 0) {
                port.device = device;
            }
            listed.push_back(port);
        }
    }
    return listed;
}

std::optional<std::string> RunningLineGrabbers(const std::string& procRoot) {
    static const char* const Grabbers[] = {"ModemManager", "brltty", "gpsd"};
    // A set names a service once however many processes it runs, and sorts the list by byte value,
    // capitals first.
    std::set<std::string> running;
    // With an empty prefix the names made up of digits alone are taken, which in /proc are the
    // processes.
    for (const auto& entry : NumberedEntries(procRoot, "")) {
        const std::optional<std::string> name = FirstLineOf(entry.second + "/comm");
        for (const char* grabber : Grabbers) {
            if (name == grabber) {
                running.insert(*name);
            }
        }
    }
    if (running.empty()) {
        return std::nullopt;
    }
    std::string list;
    for (const std::string& name : running) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

std::optional<std::string> SerialHolder(const std::string& device, const std::string& procRoot) {
    // This process may have the device open itself and must not be reported as another holder.
    const std::string self = std::to_string(::getpid());
    for (const auto& [pid, folder] : NumberedEntries(procRoot, "")) {
        if (std::to_string(pid) != self && HasOpen(folder, device)) {
            // The process may end between the two reads; its number then stands in for the name,
            // as in "pid 1234".
            return FirstLineOf(folder + "/comm").value_or("pid " + std::to_string(pid));
        }
    }
    return std::nullopt;
}

} // namespace ports
