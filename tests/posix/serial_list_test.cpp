// Linux's serial ports: the kernel's list on folders laid out like /sys/class/tty and /dev, the
// programs that have one open, and what opening one's device does.
#include "serial_records.h"
#include "tty_port.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

class SerialRecords : public ::testing::Test {
protected:
    // A terminal's folder, with its UART's type unless type is empty.
    void AddTty(const std::string& name, const std::string& type = "") {
        std::filesystem::create_directories(sys() + "/" + name);
        if (!type.empty()) {
            WriteFile(sys() + "/" + name + "/type", type);
        }
    }
    void AddNode(const std::string& name) {
        std::filesystem::create_directories(dev());
        WriteFile(dev() + "/" + name, "");
    }
    std::vector<ports::ListedPort> list() const { return ports::ListSerialPorts(sys(), dev()); }
    std::string sys() const { return dir.file("sys"); }
    std::string dev() const { return dir.file("dev"); }

    TempDir dir;
};

// A port whose driver the records do not name.
ports::ListedPort Serial(const std::string& name, std::optional<std::string> device) {
    ports::ListedPort port;
    port.name = name;
    port.device = std::move(device);
    port.kind = ports::PortKind::Serial;
    port.driver = ports::SerialDriver{};
    port.driver->uart = name.rfind("ttyS", 0) == 0;
    return port;
}

TEST_F(SerialRecords, ListsBoardsThenUartsEachByNumber) {
    for (const char* name :
         {"ttyUSB10", "ttyUSB2", "ttyACM0", "tty0", "tty12", "console", "ptmx", "ttyprintk"}) {
        AddTty(name);
        AddNode(name);
    }
    AddTty("ttyS1", "4\n");
    AddTty("ttyS0", "4\n");
    AddNode("ttyS0");
    AddNode("ttyS1");
    // A board pulled out while the kernel still lists it has no node.
    AddTty("ttyUSB0");

    const auto ports = list();

    EXPECT_EQ(ports,
              (std::vector<ports::ListedPort>{
                  Serial("ttyUSB0", std::nullopt), Serial("ttyUSB2", dev() + "/ttyUSB2"),
                  Serial("ttyUSB10", dev() + "/ttyUSB10"), Serial("ttyACM0", dev() + "/ttyACM0"),
                  Serial("ttyS0", dev() + "/ttyS0"), Serial("ttyS1", dev() + "/ttyS1")}));
}

TEST_F(SerialRecords, ATtySWithoutAUartIsNoPort) {
    AddTty("ttyS0", "4\n");
    AddTty("ttyS1", "0\n");
    AddTty("ttyS2", "0\n");
    // Without a type the kernel tells nothing of a UART.
    AddTty("ttyS3");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "ttyS0");
}

// The kernel's console writes on its UART and reads its keys there: no adapter's lines. It is
// listed as the console, for a read there to be refused as one.
TEST_F(SerialRecords, TheSystemConsoleIsMarked) {
    AddTty("ttyS0", "4\n");
    AddTty("ttyS1", "4\n");
    AddTty("console");
    WriteFile(sys() + "/console/active", "tty0 ttyS0\n");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "ttyS0");
    EXPECT_TRUE(ports[0].console);
    EXPECT_EQ(ports[1].name, "ttyS1");
    EXPECT_FALSE(ports[1].console);
}

// Laid out as sysfs has it: the tty's device is a USB-serial board's port, under the USB
// interface with the endpoints; an ACM port's device is the interface itself.
class SerialDrivers : public SerialRecords {
protected:
    std::string Interface(const std::string& name) const { return dir.file("devices/" + name); }
    void AddEndpoint(const std::string& interface, const std::string& endpoint,
                     const std::string& type, const std::string& direction,
                     const std::string& interval) {
        const std::string folder = Interface(interface) + "/" + endpoint;
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/type", type + "\n");
        WriteFile(folder + "/direction", direction + "\n");
        WriteFile(folder + "/interval", interval + "\n");
    }
    // The tty's device at path, bound to driver.
    void AddBoundTty(const std::string& name, const std::string& path, const std::string& driver) {
        std::filesystem::create_directories(path);
        std::filesystem::create_directories(dir.file("drivers/" + driver));
        std::filesystem::create_directory_symlink(dir.file("drivers/" + driver), path + "/driver");
        std::filesystem::create_directories(sys() + "/" + name);
        std::filesystem::create_directory_symlink(path, sys() + "/" + name + "/device");
    }
    ports::SerialDriver DriverOf(const std::string& name) const {
        for (const ports::ListedPort& port : list()) {
            if (port.name == name && port.driver) {
                return *port.driver;
            }
        }
        ADD_FAILURE() << name << " not listed with a driver";
        return {};
    }
};

TEST_F(SerialDrivers, EachPortHasItsDriverAndItsInterruptEndpointsInterval) {
    AddEndpoint("1-1:1.0", "ep_82", "Bulk", "in", "0ms");
    AddEndpoint("1-1:1.0", "ep_02", "Bulk", "out", "0ms");
    AddEndpoint("1-1:1.0", "ep_81", "Interrupt", "in", "1ms");
    AddBoundTty("ttyUSB0", Interface("1-1:1.0") + "/ttyUSB0", "ch341-uart");
    AddEndpoint("1-2:1.0", "ep_81", "Interrupt", "in", "125us");
    AddBoundTty("ttyUSB1", Interface("1-2:1.0") + "/ttyUSB1", "pl2303");
    AddEndpoint("1-3:1.0", "ep_81", "Bulk", "in", "0ms");
    AddBoundTty("ttyUSB2", Interface("1-3:1.0") + "/ttyUSB2", "ftdi_sio");
    AddEndpoint("1-4:1.0", "ep_83", "Interrupt", "in", "16ms");
    AddBoundTty("ttyACM0", Interface("1-4:1.0"), "cdc_acm");
    AddTty("ttyS0", "4\n");

    const auto ms = [](int n) { return std::chrono::microseconds(n * 1000); };
    EXPECT_EQ(DriverOf("ttyUSB0"), (ports::SerialDriver{"ch341-uart", ms(1)}));
    EXPECT_EQ(DriverOf("ttyUSB1"), (ports::SerialDriver{"pl2303", std::chrono::microseconds(125)}));
    EXPECT_EQ(DriverOf("ttyUSB2"), (ports::SerialDriver{"ftdi_sio"}));
    EXPECT_EQ(DriverOf("ttyACM0"), (ports::SerialDriver{"cdc_acm", ms(16)}));
    EXPECT_EQ(DriverOf("ttyS0"), (ports::SerialDriver{"", std::nullopt, std::nullopt, true}));
}

// The board's USB device is the interface's parent: its numbers in hex, its place in decimal.
TEST_F(SerialDrivers, ABoardHasItsUsbDevicesNumbersAndAddress) {
    const std::string whole = dir.file("devices/3-1");
    AddBoundTty("ttyUSB0", whole + "/3-1:1.0/ttyUSB0", "ftdi_sio");
    for (const auto& [file, text] : {std::pair<const char*, const char*>{"idVendor", "0403\n"},
                                     {"idProduct", "6001\n"},
                                     {"bcdDevice", "0600\n"},
                                     {"busnum", "3\n"},
                                     {"devnum", "12\n"}}) {
        WriteFile(whole + "/" + file, text);
    }
    // A record cut short tells no device.
    const std::string partial = dir.file("devices/3-2");
    AddBoundTty("ttyUSB1", partial + "/3-2:1.0/ttyUSB1", "ftdi_sio");
    WriteFile(partial + "/idVendor", "0403\n");
    WriteFile(partial + "/idProduct", "6001\n");
    WriteFile(partial + "/bcdDevice", "zz00\n");
    WriteFile(partial + "/busnum", "3\n");
    WriteFile(partial + "/devnum", "13\n");

    const std::vector<ports::ListedPort> listed = list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].usb, (ports::UsbDevice{0x0403, 0x6001, 0x0600, 3, 12}));
    EXPECT_EQ(listed[1].usb, std::nullopt);
}

TEST_F(SerialRecords, NoTtyClassListsNothing) {
    EXPECT_TRUE(list().empty());
}

class SerialHolders : public ::testing::Test {
protected:
    void AddProcess(const std::string& pid, const std::string& comm,
                    const std::vector<std::string>& files) {
        const std::string folder = dir.file(pid);
        std::filesystem::create_directories(folder + "/fd");
        if (!comm.empty()) {
            WriteFile(folder + "/comm", comm + "\n");
        }
        int fd = 0;
        for (const std::string& file : files) {
            std::filesystem::create_symlink(file, folder + "/fd/" + std::to_string(fd++));
        }
    }

    TempDir dir;
};

TEST_F(SerialHolders, NamesTheOtherProcessThatHasTheDeviceOpen) {
    AddProcess("1", "systemd", {"/dev/null", "/dev/ttyS0"});
    AddProcess("812", "ModemManager", {"/dev/null", "/dev/ttyUSB0"});
    AddProcess("self", "", {"/dev/ttyUSB0"});
    EXPECT_EQ(ports::SerialHolder("/dev/ttyUSB0", dir.path()), "ModemManager");
    EXPECT_EQ(ports::SerialHolder("/dev/ttyS0", dir.path()), "systemd");
    EXPECT_EQ(ports::SerialHolder("/dev/ttyUSB1", dir.path()), std::nullopt);
}

// Their names are readable by all, even where their open files are not.
TEST_F(SerialHolders, NamesTheServicesKnownToTakeBoardsThatRun) {
    EXPECT_EQ(ports::RunningLineGrabbers(dir.path()), std::nullopt);
    AddProcess("1", "systemd", {});
    AddProcess("640", "brltty", {});
    AddProcess("812", "ModemManager", {});
    AddProcess("900", "ModemManagerX", {});
    EXPECT_EQ(ports::RunningLineGrabbers(dir.path()), "ModemManager, brltty");
}

TEST_F(SerialHolders, ThisProcessIsNoHolderAndAProcessWithoutANameIsNamedByNumber) {
    AddProcess(std::to_string(::getpid()), "orva-card", {"/dev/ttyUSB0"});
    EXPECT_EQ(ports::SerialHolder("/dev/ttyUSB0", dir.path()), std::nullopt);
    AddProcess("4242", "", {"/dev/ttyUSB0"});
    EXPECT_EQ(ports::SerialHolder("/dev/ttyUSB0", dir.path()), "pid 4242");
}

TEST(SerialHolder, FindsAChildThatHoldsAFileInTheRealProcessRecords) {
    TempDir dir;
    const std::string file = dir.file("held");
    WriteFile(file, "");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        char byte = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        std::_Exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto holder = ports::SerialHolder(file);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(byte, 'y');
    ASSERT_TRUE(holder.has_value());
    EXPECT_FALSE(holder->empty());
    EXPECT_EQ(ports::SerialHolder(file), std::nullopt);
}

// A pseudo-terminal stands for the serial port's device: the same open, the same TIOCEXCL.
class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        device_ = ::ptsname(master_);
    }
    void TearDown() override { ::close(master_); }

    int master_ = -1;
    std::string device_;
};

TEST_F(Pty, ATerminalThisUserMayOpenOpens) {
    EXPECT_EQ(ports::TtyRights(device_), ports::TtyAccess::Opens);
    EXPECT_EQ(ports::TtyRights(device_ + "0000"), ports::TtyAccess::Missing);
}

// Opening a tty raises DTR and RTS, and the last close drops them: the rights are judged from
// the node alone.
TEST_F(Pty, JudgingTheRightsOpensNothing) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, device_.c_str(), IN_OPEN), 0);
    EXPECT_EQ(ports::TtyRights(device_), ports::TtyAccess::Opens);
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof(events)), 0) << "the device was opened";
    // The watch does see an open.
    ::close(::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    EXPECT_GT(::read(watch, events, sizeof(events)), 0);
    ::close(watch);
}

TEST_F(Pty, ATerminalOfAnotherUserIsDenied) {
    ASSERT_EQ(::chmod(device_.c_str(), 0600), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        return std::string(ports::TtyRights(device_) == ports::TtyAccess::Denied ? "denied"
                                                                                 : "not denied");
    });
    EXPECT_EQ(result, "denied");
}

// The node cannot tell of an exclusive holder; the read's open finds it.
TEST_F(Pty, ATerminalHeldExclusivelyIsFoundBusyByTheOpen) {
    ASSERT_EQ(::chmod(device_.c_str(), 0666), 0);
    const int held = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        const bool rights = ports::TtyRights(device_) == ports::TtyAccess::Opens;
        const bool busy = ports::OpenTtyPort(device_, 0x378).outcome == ports::OpenOutcome::Busy;
        return std::string(rights ? "rights" : "no rights") + (busy ? ", busy" : ", not busy");
    });
    ::close(held);
    EXPECT_EQ(result, "rights, busy");
}

// A pseudo-terminal has no modem lines: the open fails as a step of the program's own, and says
// why at the first operation.
TEST_F(Pty, ATerminalWithoutModemLinesFailsWithTheReason) {
    ports::Opening opening = ports::OpenTtyPort(device_, 0x378);
    EXPECT_EQ(opening.outcome, ports::OpenOutcome::Failed);
    ASSERT_NE(opening.port, nullptr);
    try {
        opening.port->WritePort(0x378, 0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Serial port open failed: ", 0), 0u)
            << error.what();
    }
    // Nothing of the failed open is left: the terminal is not held exclusively.
    const int again = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(again, 0);
    ::close(again);
}

TEST(TtyPort, AFileThatIsNoTerminalIsRefusedAndAMissingOneUnavailable) {
    TempDir dir;
    WriteFile(dir.file("plain"), "");
    EXPECT_EQ(ports::OpenTtyPort(dir.file("plain"), 0x378).outcome, ports::OpenOutcome::Failed);
    EXPECT_EQ(ports::OpenTtyPort(dir.file("none"), 0x378).outcome, ports::OpenOutcome::Unavailable);
}

} // namespace
