#pragma once

#include "ports/offered_ports.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ports {

struct IoRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0; // the range's last address
};

// The system's records of the Ports device class: serial and parallel ports alike. A test
// stands in for the setup API with its own.
class PortsClassRecords {
public:
    virtual ~PortsClassRecords() = default;
    // Moves to the next present device of the class; false after the last.
    virtual bool NextDevice() = 0;
    // The device's PortName value ("LPT3", "COM1"); nothing when it has none.
    virtual std::optional<std::wstring> PortName() = 0;
    // The I/O ranges the system allocated to the device, in the order it keeps them.
    virtual std::vector<IoRange> AllocatedIoRanges() = 0;
    // The service of the driver Windows bound to the device ("FTSER2K", "Serial", "usbser").
    virtual std::optional<std::wstring> Service() = 0;
    // The bus that enumerated the device ("USB", "FTDIBUS", "BTHENUM").
    virtual std::optional<std::wstring> Enumerator() = 0;
    // The device's LatencyTimer value in milliseconds, which FTDI's driver keeps.
    virtual std::optional<unsigned long> LatencyTimer() = 0;
};

// A value of the registry's HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, where the
// driver of each serial port present names it: its device ("\Device\Serial0") and the port
// ("COM1").
struct SerialCommEntry {
    std::wstring device;
    std::wstring portName;
};

// The parallel ports (LPTn) among the class's devices, then the serial ones (COMn) by number.
// A parallel port's first allocated I/O range is its base, a second its ECP registers; one
// without an I/O range, or past the 16-bit address space, is no port the program can address.
// A serial port needs none: its device is the name Windows opens it by ("\\.\COM3"), and its
// driver the service Windows bound, with FTDI's latency timer where the system records one. A
// Bluetooth link's COM port carries no modem lines of a board, and its open may block for
// seconds while Windows looks for the far device: it is left out.
// A COM port that only SERIALCOMM names, as Wine's are and those of drivers that install no
// device of the class, is a serial port of a driver the program does not know; one the class
// has, or a Bluetooth link's (device "\Device\BthModem0"), is not taken from there.
std::vector<ListedPort> ListWindowsPorts(PortsClassRecords& records,
                                         const std::vector<SerialCommEntry>& serialComm);

// The Ports class of this system, through the setup API, and its SERIALCOMM.
std::vector<ListedPort> ListSetupApiPorts();

} // namespace ports
