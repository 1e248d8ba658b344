#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ports {

// Why a port is refused or busy: each cause has one piece of advice.
enum class Cause {
    None,
    NoPortDriver,       // the kernel lists no parallel port at all
    NoParallelPort,     // the system's driver lists none: the PC has none
    NoPortAtAddress,    // the system lists no port at this address
    NotInGroupLp,       // the port's device is refused to the user
    NoDeviceNodes,      // the port is listed, its device is not there
    NoRawIoCapability,  // direct I/O was not granted to the program at start
    DirectIoImpossible, // this kernel gives no program direct I/O (lockdown, no ioperm)
    HeldByPrinterDriver,
    HeldByAnotherProgram,
    NoInpOut,               // InpOut32 is not installed
    InpOutDriverNotRunning, // InpOut32's library is there, its driver does not run
    NoPortInstructions,     // the system refuses the processor's port instructions
    NotInGroupDialout,      // a serial port's device is refused to the user
    SerialPortHeld,         // another program has the serial port open
    NoSerialDevice,         // the serial port's device is not there (the board was pulled out)
    ComPortInUse,           // another program has the COM port open; Windows names none
    NoComPort,              // the COM port is not there (the board was pulled out)
    ComPortFails,           // the COM port does not open, for the system's reason
    NoBitBangAccess,        // the board's USB device (the reason) is refused to the user
    SerialPortFails,        // a serial port's call failed part way (the board pulled out)
    PortNotOffered,         // a name of no port the machine offers; the reason lists those it does
    NoSuchSerialPort,   // a serial port's name (the reason) that is not there: no board plugged in
    NoBoardAnswer,      // no reader board greets on the serial port (the reason)
    BoardOtherProtocol, // the reader board speaks another protocol (the reason says which)
    BoardReadFails,     // the reader board's answer was garbled or cut short (the reason)
    UsbDeviceClaimed,   // another program has claimed the board's USB device for itself
    ConsolePort,        // the serial port (the reason) is the system's console
};

struct PortAdvice {
    PortAdvice(Cause cause = Cause::None, std::optional<std::string> holder = std::nullopt,
               std::optional<std::string> reason = std::nullopt)
        : cause(cause), holder(std::move(holder)), reason(std::move(reason)) {}

    Cause cause;
    std::optional<std::string> holder; // who holds the port, as the system records it
    // The system's own words, where a cause takes them; for a serial port held or failing, the
    // services known to take such boards that are running.
    std::optional<std::string> reason;
};

bool operator==(const PortAdvice& a, const PortAdvice& b);

// How this system names its serial ports, which the advice for a name that is not there goes
// by: COM3 on Windows, ttyUSB0 elsewhere (one file per system).
enum class SerialNaming { Com, Tty };
extern const SerialNaming ThisSystemsSerialNaming;

// One line for orva-card, under the error line: "join group lp: sudo usermod ..., then log out
// and in again."; empty for Cause::None.
std::string AdviceLine(const PortAdvice& advice);

// The window's error box: sentences of their own, each command on a line of its own, and the
// README's section that tells more, with the README's file where it is known; empty for
// Cause::None.
std::string AdviceText(const PortAdvice& advice, const std::string& readme = "");

} // namespace ports
