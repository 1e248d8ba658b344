// Which of the system's messages tell that the serial ports changed.
#include "ports/port_changes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct UeventCase {
    const char* name;
    std::string message;
    bool changes;
};

class Uevent : public ::testing::TestWithParam<UeventCase> {};

TEST_P(Uevent, ChangesTheSerialPortsOnlyWhenItSaysSo) {
    EXPECT_EQ(ports::UeventChangesSerialPorts(GetParam().message), GetParam().changes);
}

// As the kernel sends them: the header, then every field ended by a NUL.
const std::string UsbTtyAdd =
    "add@/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0\0"
    "ACTION=add\0DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0\0"
    "SUBSYSTEM=tty\0MAJOR=188\0MINOR=0\0DEVNAME=ttyUSB0\0SEQNUM=4711\0"s;

std::string Event(const std::string& action, const std::string& subsystem,
                  const std::string& fields) {
    return action + "@/devices/x\0ACTION="s + action + "\0DEVPATH=/devices/x\0SUBSYSTEM="s +
           subsystem + "\0"s + fields + "SEQNUM=1\0"s;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Uevent,
    ::testing::Values(
        UeventCase{"ABoardsTtyAdded", UsbTtyAdd, true},
        UeventCase{"AnAcmPortRemoved", Event("remove", "tty", "DEVNAME=ttyACM0\0"s), true},
        UeventCase{"AUartAdded", Event("add", "tty", "DEVNAME=ttyS4\0"s), true},
        UeventCase{"ADriverBoundToABoardsPort", Event("bind", "usb-serial", "DRIVER=ch341-uart\0"s),
                   true},
        UeventCase{"ADriverLettingGoOfAnInterface",
                   Event("unbind", "usb", "DEVTYPE=usb_interface\0DRIVER=cdc_acm\0"s), true},
        // The fields in another order are the same message.
        UeventCase{"FieldsInAnyOrder",
                   "add@/devices/x\0DEVNAME=ttyUSB3\0SUBSYSTEM=tty\0ACTION=add\0"s, true},
        // A terminal that is no serial port, a console's or a pseudo-terminal's.
        UeventCase{"AVirtualConsole", Event("add", "tty", "DEVNAME=tty7\0"s), false},
        UeventCase{"APseudoTerminal", Event("add", "tty", "DEVNAME=ptmx\0"s), false},
        UeventCase{"ATtyChanged", Event("change", "tty", "DEVNAME=ttyUSB0\0"s), false},
        UeventCase{"AUsbDeviceBound", Event("bind", "usb", "DEVTYPE=usb_device\0"s), false},
        UeventCase{"AUsbInterfaceAdded", Event("add", "usb", "DEVTYPE=usb_interface\0"s), false},
        UeventCase{"AnotherSubsystem", Event("add", "block", "DEVNAME=sdb\0"s), false},
        // A name that only starts as a serial port's.
        UeventCase{"ANameBeyondASerialPorts", Event("add", "tty", "DEVNAME=ttyUSB0x\0"s), false},
        // Cut short inside the name: what is left names no port.
        UeventCase{"CutShortInTheName",
                   "add@/devices/x\0ACTION=add\0SUBSYSTEM=tty\0DEVNAME=ttyUSB1"s, false},
        UeventCase{"CutShortBeforeTheSubsystem",
                   "add@/devices/x\0ACTION=add\0DEVNAME=ttyUSB1\0SUBSYS"s, false},
        // udev relays the kernel's messages behind a header of its own.
        UeventCase{"UdevsRelay",
                   "libudev\0\xfe\xed\xca\xfe"s + "ACTION=add\0SUBSYSTEM=tty\0DEVNAME=ttyUSB0\0"s,
                   false},
        UeventCase{"FieldsWithoutAHeader", "ACTION=add\0SUBSYSTEM=tty\0DEVNAME=ttyUSB0\0"s, false},
        UeventCase{"Garbage", "\x01\x02@\xff\0=\0==\0ACTION\0"s, false},
        UeventCase{"Nothing", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct WindowMessageCase {
    const char* name;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::optional<std::uint32_t> deviceType;
    bool changes;
};

class WindowMessage : public ::testing::TestWithParam<WindowMessageCase> {};

TEST_P(WindowMessage, ChangesThePortsOnlyForAPortThatCameOrWent) {
    const WindowMessageCase& c = GetParam();
    EXPECT_EQ(ports::WindowMessageChangesPorts(c.message, c.wParam, c.deviceType), c.changes);
}

// WM_DEVICECHANGE is 0x0219; DBT_DEVICEARRIVAL 0x8000, DBT_DEVICEREMOVECOMPLETE 0x8004,
// DBT_DEVICEQUERYREMOVE 0x8001, DBT_DEVNODES_CHANGED 7; DBT_DEVTYP_PORT 3, DBT_DEVTYP_VOLUME 2,
// DBT_DEVTYP_DEVICEINTERFACE 5.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowMessage,
    ::testing::Values(
        WindowMessageCase{"APortArrived", 0x0219, 0x8000, 3, true},
        WindowMessageCase{"APortRemoved", 0x0219, 0x8004, 3, true},
        WindowMessageCase{"APortAboutToGo", 0x0219, 0x8001, 3, false},
        WindowMessageCase{"AVolumeArrived", 0x0219, 0x8000, 2, false},
        WindowMessageCase{"AnInterfaceRemoved", 0x0219, 0x8004, 5, false},
        WindowMessageCase{"NodesChangedWithoutADevice", 0x0219, 7, std::nullopt, false},
        WindowMessageCase{"ArrivalWithoutAHeader", 0x0219, 0x8000, std::nullopt, false},
        // WM_PAINT with the same numbers.
        WindowMessageCase{"AnotherMessage", 0x000F, 0x8000, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
