// Port access on Linux: the kernel's parport devices, a busy port, a refused user.
#include "ports/machine_ports.h"
#include "ports/port_error.h"

// The port layer's inside.
#include "direct_io_port.h"
#include "linux_port_ways.h"
#include "parport_records.h"
#include "port_opening.h"
#include "ppdev_port.h"

#include "support/instant_clock.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

// A folder laid out like /proc/sys/dev/parport, with a base-addr file for each port.
class FakeParportTree : public ::testing::Test {
protected:
    // Makes the port's folder with its parents first, since base-addr cannot be written into a
    // folder that is not there. The text goes in as given, so the caller writes it in the kernel's
    // form.
    void AddPort(const std::string& name, const std::string& baseAddr) {
        std::filesystem::create_directories(proc() + "/" + name);
        WriteFile(proc() + "/" + name + "/base-addr", baseAddr);
    }
    // These are paths only: neither folder exists until a test makes it, so a test that leaves
    // dev() alone has no device nodes.
    std::string proc() const { return dir.file("proc"); }
    std::string dev() const { return dir.file("dev"); }

    TempDir dir;
};

// Nothing makes dev() here, so opening parport0 fails. That ends as Unavailable without a port,
// while a Failed claim brings a port that throws when it is used.
TEST_F(FakeParportTree, DeviceThatCannotBeOpenedIsNoAccess) {
    WriteFile(dir.file("idle"), "none\n");
    const auto opening = ports::ClaimPpdevPort(dev() + "/parport0", dir.file("idle"), 0x378,
                                               ports::LongestClaimWait);
    EXPECT_EQ(opening.outcome, ports::OpenOutcome::Unavailable);
    EXPECT_EQ(opening.port, nullptr);
}

struct FailedClaimCase {
    const char* label;
    bool withoutSignalQueue; // no room for the claim's timer
    const char* text;
};

class FailedClaims : public FakeParportTree,
                     public ::testing::WithParamInterface<FailedClaimCase> {};

// A claim that fails for no busy holder is an error to show: direct I/O would go around the
// driver the kernel has for the port.
TEST_P(FailedClaims, AreAPortErrorNotTheNextWay) {
    // An ordinary file opens but knows no parport ioctl, which gives the first case its text. The
    // second case meets the same file and must still report the timer, so the timer has to be made
    // before that ioctl.
    WriteFile(dir.file("not-a-port"), "");
    WriteFile(dir.file("idle"), "none\n");
    const std::string result = test_support::RunWithDeadline(10, [&] {
        // With no room in the signal queue a new timer is refused with EAGAIN, whose text is the
        // second case's "Resource temporarily unavailable".
        const rlimit none{0, 0};
        if (GetParam().withoutSignalQueue && ::setrlimit(RLIMIT_SIGPENDING, &none) != 0) {
            return std::string("cannot lower the signal queue limit");
        }
        const auto opening = ports::ClaimPpdevPort(dir.file("not-a-port"), dir.file("idle"), 0x378,
                                                   ports::LongestClaimWait);
        if (opening.outcome != ports::OpenOutcome::Failed || opening.port == nullptr) {
            return std::string("not a failed claim");
        }
        const auto& port = opening.port;
        const std::string write = test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); });
        const std::string read = test_support::ErrorTextOf([&] { port->ReadPort(0x379); });
        // Both accesses must tell the same cause. If they differ, the joined text matches no case
        // and the failure shows both.
        return write == read ? read : write + " | " + read;
    });
    EXPECT_EQ(result, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedClaims,
    ::testing::Values(FailedClaimCase{"NoParportDevice", false,
                                      "Parallel port claim failed: Inappropriate ioctl for device"},
                      FailedClaimCase{
                          "NoTimer", true,
                          "Parallel port claim failed: Resource temporarily unavailable"}),
    [](const auto& info) { return std::string(info.param.label); });

// Falling through to direct I/O would go around the driver that holds the port.
TEST_F(FakeParportTree, DeviceHeldByAnotherDriverIsABusyPortNotTheNextWay) {
    // The kernel writes the address in decimal: 888 is 0x378, the base of the port offered below.
    AddPort("parport0", "888\t-1\n");
    std::filesystem::create_directories(proc() + "/parport0/devices");
    WriteFile(proc() + "/parport0/devices/active", "ppdev0\n");
    std::filesystem::create_directories(dev());
    WriteFile(dev() + "/parport0", "");
    const auto listed = ports::ListParports(proc(), dev());
    ASSERT_EQ(listed.size(), 1u);
    const ports::OfferedPort port{0x378, "$378", listed[0]};
    const ports::KernelPortAccess kernel = ports::ThisKernel(proc(), dev());

    test_support::InstantClock clock;
    const auto start = clock.Now();
    const auto opened = ports::OpenByWays(port, ports::LinuxPortWays(port, true, kernel), clock);
    // The wait is measured on the test's clock and must equal the limit exactly: giving up early
    // or waiting on past it fails here.
    EXPECT_EQ(clock.Now() - start, ports::BusyPortLimit);
    EXPECT_THROW(opened->WritePort(0x378, 0), ports::PortBusy);
    EXPECT_EQ(test_support::ErrorTextOf([&] { opened->ReadPort(0x379); }), "Parallel port busy");
}

TEST(SystemPort, WithoutRightsToThePortEveryWayIsRefused) {
    const std::string result = test_support::RunUnprivileged([] {
        // This check comes first because, with direct I/O granted, the write below could reach
        // real hardware at 0x378.
        if (ports::OpenDirectPort(0x378) != nullptr) {
            return std::string("direct I/O granted");
        }
        const auto port = ports::MachinePorts(ports::ThisSystem()).Open(0x378);
        return test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); });
    });
    EXPECT_EQ(result, "Privileged instruction");
}

} // namespace
