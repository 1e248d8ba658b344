#pragma once

#include "ports/line_settle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// The two classic ports, offered on every machine: direct I/O or InpOut32 may reach them even
// where the system lists no port.
constexpr std::uint16_t Lpt1Base = 0x378;
constexpr std::uint16_t Lpt2Base = 0x278;
// The port both programs read until the user picks another.
constexpr std::uint16_t DefaultPortBase = Lpt1Base;

// A serial port is read through its modem lines; a board is a reader board on a serial port,
// which clocks the card itself.
enum class PortKind { Parallel, Serial, Board };

// The USB device of a serial board, as the system records it.
struct UsbDevice {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t release = 0; // bcdDevice
    int bus = 0;
    int address = 0;
};

bool operator==(const UsbDevice& a, const UsbDevice& b);

// A port as the system lists it. A serial port has no base address.
struct ListedPort {
    std::string name; // the system's own: "parport0", "LPT3"
    std::uint16_t base = 0;
    std::optional<std::uint16_t> ecpBase;
    std::optional<std::string> device; // the port's device node, where the system has one
    std::optional<std::string> holder; // who holds it, "none" when free; where the system says
    PortKind kind = PortKind::Parallel;
    std::optional<SerialDriver> driver = std::nullopt; // a serial port's, as the system records it
    std::optional<UsbDevice> usb = std::nullopt;       // a USB-serial board's
    bool console = false; // the system's console, whose lines are no card's
};

// A port the program offers: the only addresses it ever opens or addresses.
struct OfferedPort {
    // A parallel port's base address. A serial port has none: a number of the program's own,
    // unlike every offered parallel port's base, stands for it where the ports are chosen and
    // read, and is never an address the program gives the system.
    std::uint16_t base = 0;
    // As the window's port box shows it: "$378", "$D010", "ttyUSB0", "COM3", "ttyUSB0 (board)".
    std::string name;
    std::optional<ListedPort> listed;
    PortKind kind = PortKind::Parallel;
};

bool operator==(const ListedPort& a, const ListedPort& b);
bool operator==(const OfferedPort& a, const OfferedPort& b);

// Whether the system lists any parallel port at all.
bool ListsParallelPort(const std::vector<ListedPort>& listed);

// 0x378 and 0x278 first, in that order, then every other listed parallel port by base address,
// then the serial ports in the order listed, each followed by a reader board on it. A port
// whose driver reports no CTS (an ACM port) can only be a board's.
std::vector<OfferedPort> OfferedPorts(const std::vector<ListedPort>& listed);

// A name of the serial ports the systems give USB-serial boards, modems and UARTs, in any case:
// ttyUSB0, ttyACM1 or ttyS2 (with /dev/ or not) and com3 or \\.\com3. One that is not offered
// is a board that is not plugged in, not a mistyped name.
bool NamesASerialPort(const std::string& name);

// "$" and the base in upper-case hex: "$378", "$D010".
std::string PortBoxText(std::uint16_t base);

const OfferedPort* FindOfferedPort(const std::vector<OfferedPort>& offered, std::uint16_t base);

// The offered port a user's name for it stands for, in any case: a parallel port's base in hex
// as 378, $378 or 0x378; lpt1 or lpt2 for the classic two; the system's name or device of a
// listed port (parport0, /dev/parport0, ttyUSB0, /dev/ttyUSB0, com3), the serial port's own
// entry before its board's; a board's entry ("ttyUSB0 (board)").
const OfferedPort* OfferedPortNamed(const std::vector<OfferedPort>& offered,
                                    const std::string& name);

// The reader board on the serial port that port is, or is itself; none for a parallel port.
const OfferedPort* BoardOn(const std::vector<OfferedPort>& offered, const OfferedPort& port);

// Each offered port with the other names it takes:
// "$378 (lpt1), $278 (lpt2), $D010 (parport0, /dev/parport0), ttyUSB0 (/dev/ttyUSB0)".
std::string OfferedPortList(const std::vector<OfferedPort>& offered);

} // namespace ports
