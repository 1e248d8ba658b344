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

ports::ListedPort Serial(const std::string& name, std::optional<std::string> device) {
    ports::ListedPort port;
    port.name = name;
    port.device = std::move(device);
    port.kind = ports::PortKind::Serial;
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
    EXPECT_EQ(ports::ProbeTty(device_), ports::TtyAccess::Opens);
    EXPECT_EQ(ports::ProbeTty(device_ + "0000"), ports::TtyAccess::Missing);
}

TEST_F(Pty, ATerminalOfAnotherUserIsDenied) {
    ASSERT_EQ(::chmod(device_.c_str(), 0600), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        return std::string(ports::ProbeTty(device_) == ports::TtyAccess::Denied ? "denied"
                                                                                : "not denied");
    });
    EXPECT_EQ(result, "denied");
}

TEST_F(Pty, ATerminalHeldExclusivelyIsReportedSo) {
    ASSERT_EQ(::chmod(device_.c_str(), 0666), 0);
    const int held = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        return std::string(ports::ProbeTty(device_) == ports::TtyAccess::Exclusive ? "exclusive"
                                                                                   : "not");
    });
    ::close(held);
    EXPECT_EQ(result, "exclusive");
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
    EXPECT_EQ(ports::ProbeTty(device_), ports::TtyAccess::Opens);
}

TEST(TtyPort, AFileThatIsNoTerminalIsRefusedAndAMissingOneUnavailable) {
    TempDir dir;
    WriteFile(dir.file("plain"), "");
    EXPECT_EQ(ports::OpenTtyPort(dir.file("plain"), 0x378).outcome, ports::OpenOutcome::Failed);
    EXPECT_EQ(ports::OpenTtyPort(dir.file("none"), 0x378).outcome, ports::OpenOutcome::Unavailable);
}

} // namespace
