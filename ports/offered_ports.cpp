/*
 * Turns the system's listing of ports into the list offered to the user, and finds entries in it
 * by base, by typed name or by board. OfferedPorts builds it in a fixed order: the two LPT
 * addresses, the other parallel bases ascending, then the serial ports with their board entries.
 * The base field is the key of the lookups: a parallel port's is its address, a serial or board
 * entry's a number made up here. The lookups that return a pointer point into the list given, so
 * the result holds only while that list is unchanged.
 */
#include "ports/offered_ports.h"

#include "card/ascii_text.h"
#include "card/card_image.h"

#include <algorithm>
#include <tuple>

namespace ports {

namespace {

// 1 to 4 hex digits after an optional "$" or "0x", leading zeros aside, as Device Manager writes
// "0378-037F"; the name is lowered already.
std::optional<std::uint16_t> HexBase(const std::string& name) {
    std::string digits = name;
    if (digits.compare(0, 1, "$") == 0) {
        digits.erase(0, 1);
    } else if (digits.compare(0, 2, "0x") == 0) {
        digits.erase(0, 2);
    }
    if (digits.empty() || !card::AllHexDigits(digits)) {
        return std::nullopt;
    }
    // At least one digit stays: "$0378" ends as "378", and "000", where find_first_not_of gives
    // npos, as "0" rather than an empty string, on which std::stoul would throw.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Four hex digits at most fit 16 bits, so the cast below drops nothing.
    if (digits.size() > 4) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoul(digits, nullptr, 16));
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A base the system does not list still gets an entry, with listed left empty. Of several listed
// ports at one base the first is taken.
OfferedPort Offer(std::uint16_t base, const std::vector<ListedPort>& listed) {
    OfferedPort port{base, PortBoxText(base), std::nullopt};
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [base](const ListedPort& p) { return p.base == base; });
    if (found != listed.end()) {
        port.listed = *found;
    }
    return port;
}

} // namespace

bool operator==(const UsbDevice& a, const UsbDevice& b) {
    return std::tie(a.vendor, a.product, a.release, a.bus, a.address) ==
           std::tie(b.vendor, b.product, b.release, b.bus, b.address);
}

// BoardOn pairs a serial port with its board by this equality, so a field left out here could pair
// two different ports.
bool operator==(const ListedPort& a, const ListedPort& b) {
    return std::tie(a.name, a.base, a.ecpBase, a.device, a.holder, a.kind, a.driver, a.usb,
                    a.console) == std::tie(b.name, b.base, b.ecpBase, b.device, b.holder, b.kind,
                                           b.driver, b.usb, b.console);
}

bool operator==(const OfferedPort& a, const OfferedPort& b) {
    return std::tie(a.base, a.name, a.listed, a.kind) == std::tie(b.base, b.name, b.listed, b.kind);
}

bool ListsParallelPort(const std::vector<ListedPort>& listed) {
    return std::any_of(listed.begin(), listed.end(),
                       [](const ListedPort& port) { return port.kind == PortKind::Parallel; });
}

std::vector<OfferedPort> OfferedPorts(const std::vector<ListedPort>& listed) {
    std::vector<OfferedPort> offered = {Offer(Lpt1Base, listed), Offer(Lpt2Base, listed)};
    std::vector<std::uint16_t> others;
    for (const ListedPort& port : listed) {
        // Base 0 counts as no address. Bases offered already and repeats are passed over, so that
        // no address is offered twice.
        if (port.kind == PortKind::Parallel && port.base != 0 &&
            FindOfferedPort(offered, port.base) == nullptr &&
            std::find(others.begin(), others.end(), port.base) == others.end()) {
            others.push_back(port.base);
        }
    }
    std::sort(others.begin(), others.end());
    for (const std::uint16_t base : others) {
        offered.push_back(Offer(base, listed));
    }
    // Keys count up from 1, past every base already offered, so that FindOfferedPort finds one
    // entry for each. A first serial port and its board usually get 1 and 2, the next pair 3 and
    // 4.
    std::uint16_t key = 0;
    const auto nextKey = [&] {
        do {
            ++key;
        } while (FindOfferedPort(offered, key) != nullptr);
        return key;
    };
    for (const ListedPort& port : listed) {
        if (port.kind != PortKind::Serial) {
            continue;
        }
        // A recorded driver for which SettleFor has no answer keeps the serial entry out; the
        // board entry below does not depend on it.
        if (!port.driver || SettleFor(*port.driver)) {
            offered.push_back({nextKey(), port.name, port, PortKind::Serial});
        }
        // Offered to be refused by name, not to be read: no board is read there either.
        if (!port.console) {
            offered.push_back({nextKey(), port.name + " (board)", port, PortKind::Board});
        }
    }
    return offered;
}

bool NamesASerialPort(const std::string& name) {
    // Each kind with the folder its device may be named in.
    static const char* const Kinds[][2] = {
        {"/dev/", "ttyusb"}, {"/dev/", "ttyacm"}, {"/dev/", "ttys"}, {"\\\\.\\", "com"}};
    const std::string lowered = card::AsciiLower(name);
    // "/dev/ttyUSB0" is cut to "ttyusb0" and leaves the number "0". "/dev/com3" keeps its folder,
    // which is not the com kind's, and matches nothing.
    for (const auto& [folder, prefix] : Kinds) {
        const std::string bare =
            StartsWith(lowered, folder) ? lowered.substr(std::string(folder).size()) : lowered;
        // The min keeps substr from throwing on a name shorter than the prefix; whether the prefix
        // is there is tested afterwards.
        const std::string number = bare.substr(std::min(bare.size(), std::string(prefix).size()));
        if (StartsWith(bare, prefix) && !number.empty() && number.size() <= 3 &&
            card::AllDigits(number)) {
            return true;
        }
    }
    return false;
}

std::string PortBoxText(std::uint16_t base) {
    std::string hex;
    // The body runs once even for 0, which gives "$0". The lowest digit comes first and is pushed
    // right: 0x378 builds "8", "78", "378".
    do {
        hex.insert(hex.begin(), card::HexDigits[base % 16]);
        base = static_cast<std::uint16_t>(base / 16);
    } while (base != 0);
    return "$" + hex;
}

const OfferedPort* FindOfferedPort(const std::vector<OfferedPort>& offered, std::uint16_t base) {
    const auto found = std::find_if(offered.begin(), offered.end(),
                                    [base](const OfferedPort& port) { return port.base == base; });
    return found == offered.end() ? nullptr : &*found;
}

// A name that reads as a hex address is settled as one, found or not, and never compared with the
// listed names.
const OfferedPort* OfferedPortNamed(const std::vector<OfferedPort>& offered,
                                    const std::string& name) {
    const std::string lowered = card::AsciiLower(name);
    if (lowered == "lpt1") {
        return FindOfferedPort(offered, Lpt1Base);
    }
    if (lowered == "lpt2") {
        return FindOfferedPort(offered, Lpt2Base);
    }
    if (const auto base = HexBase(lowered)) {
        const OfferedPort* port = FindOfferedPort(offered, *base);
        // "$1" may hit the made-up key of a serial port, which is no address a user can mean.
        return port != nullptr && port->kind == PortKind::Parallel ? port : nullptr;
    }
    // A device in any case too, as every other name: the port opened is the listed device.
    for (const OfferedPort& port : offered) {
        // A port without a device has no device name: an empty name is none of them.
        if (port.listed &&
            (card::AsciiLower(port.listed->name) == lowered ||
             (port.listed->device && card::AsciiLower(*port.listed->device) == lowered) ||
             (port.kind == PortKind::Board && card::AsciiLower(port.name) == lowered))) {
            // A serial port's entry stands ahead of its board's, so "ttyusb0" gives the serial
            // port and "ttyusb0 (board)" the board. Where only the board is offered, the plain
            // name gives the board.
            return &port;
        }
    }
    return nullptr;
}

// Null for a parallel port, and for a console's serial port, as OfferedPorts makes no board entry
// for it.
const OfferedPort* BoardOn(const std::vector<OfferedPort>& offered, const OfferedPort& port) {
    if (port.kind == PortKind::Board) {
        return &port;
    }
    const auto found = std::find_if(offered.begin(), offered.end(), [&](const OfferedPort& board) {
        return port.kind == PortKind::Serial && board.kind == PortKind::Board &&
               board.listed == port.listed;
    });
    return found == offered.end() ? nullptr : &*found;
}

// One line such as "$378 (lpt1, parport0, /dev/parport0), $278 (lpt2), ttyUSB0 (/dev/ttyUSB0),
// ttyUSB0 (board)".
std::string OfferedPortList(const std::vector<OfferedPort>& offered) {
    std::string list;
    for (const OfferedPort& port : offered) {
        std::string names = port.base == Lpt1Base ? "lpt1" : port.base == Lpt2Base ? "lpt2" : "";
        // A board's entry is named for its serial port already.
        if (port.kind != PortKind::Board && port.listed && port.listed->device) {
            // A serial port's box name is the system's own already.
            const std::string name =
                port.kind == PortKind::Parallel ? port.listed->name + ", " : "";
            names += (names.empty() ? "" : ", ") + name + *port.listed->device;
        }
        list += (list.empty() ? "" : ", ") + port.name + (names.empty() ? "" : " (" + names + ")");
    }
    return list;
}

} // namespace ports
