// Port access on Linux: the kernel's parport devices, a busy port, a refused user.
#include "reader/privileged_instruction.h"
#include "reader/system_port.h"

// The port layer's inside.
#include "linux_port.h"
#include "port_busy.h"
#include "reader/parport_discovery.h"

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
    void AddPort(const std::string& name, const std::string& baseAddr) {
        std::filesystem::create_directories(proc() + "/" + name);
        WriteFile(proc() + "/" + name + "/base-addr", baseAddr);
    }
    std::string proc() const { return dir.file("proc"); }
    std::string dev() const { return dir.file("dev"); }

    TempDir dir;
};

TEST_F(FakeParportTree, FindsTheDeviceWhoseBaseAddressMatches) {
    AddPort("parport0", "888\t1912\n");
    AddPort("parport1", "632\t-1\n");
    const auto first = reader::FindParportDevice(0x378, proc(), dev());
    const auto second = reader::FindParportDevice(0x278, proc(), dev());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->device, dev() + "/parport0");
    EXPECT_EQ(first->activeFile, proc() + "/parport0/devices/active");
    EXPECT_EQ(second->device, dev() + "/parport1");
    EXPECT_EQ(second->activeFile, proc() + "/parport1/devices/active");
}

TEST_F(FakeParportTree, NoMatchingPortGivesNoDevice) {
    AddPort("parport0", "956\t1980\n");
    AddPort("parport1", "8880\t-1\n");
    EXPECT_EQ(reader::FindParportDevice(0x378, proc(), dev()), std::nullopt);
    EXPECT_EQ(reader::FindParportDevice(0x378, dir.file("missing"), dev()), std::nullopt);
}

TEST_F(FakeParportTree, MalformedEntriesAreSkipped) {
    AddPort("parport0", "0x378\t-1\n");
    AddPort("parport1", "");
    AddPort("parport2", "-888\n");
    AddPort("parportX", "888\t-1\n");
    std::filesystem::create_directories(proc() + "/parport3");
    AddPort("parport12", "888 -1\n");
    const auto found = reader::FindParportDevice(0x378, proc(), dev());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->device, dev() + "/parport12");
}

// Time passes only by the claim's own pauses.
class InstantClock : public reader::ClaimClock {
public:
    std::chrono::steady_clock::time_point Now() override { return now_; }
    void Pause(std::chrono::milliseconds length) override { now_ += length; }

private:
    std::chrono::steady_clock::time_point now_{};
};

TEST_F(FakeParportTree, DeviceThatCannotBeOpenedIsNoAccess) {
    InstantClock clock;
    WriteFile(dir.file("idle"), "none\n");
    EXPECT_EQ(reader::OpenPpdevPort({dev() + "/parport0", dir.file("idle")}, 0x378, clock),
              nullptr);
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
    WriteFile(dir.file("not-a-port"), "");
    WriteFile(dir.file("idle"), "none\n");
    const std::string result = test_support::RunWithDeadline(10, [&] {
        const rlimit none{0, 0};
        if (GetParam().withoutSignalQueue && ::setrlimit(RLIMIT_SIGPENDING, &none) != 0) {
            return std::string("cannot lower the signal queue limit");
        }
        InstantClock clock;
        const auto start = clock.Now();
        const auto port =
            reader::OpenPpdevPort({dir.file("not-a-port"), dir.file("idle")}, 0x378, clock);
        if (port == nullptr) {
            return std::string("no access");
        }
        const std::string write = test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); });
        const std::string read = test_support::ErrorTextOf([&] { port->ReadPort(0x379); });
        return write == read && clock.Now() == start ? read : write + " | " + read + " | retried";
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
    InstantClock clock;
    WriteFile(dir.file("parport0"), "");
    WriteFile(dir.file("held"), "ppdev0\n");
    const auto start = clock.Now();
    const auto port = reader::OpenPpdevPort({dir.file("parport0"), dir.file("held")}, 0x378, clock);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(clock.Now() - start, reader::BusyPortLimit);
    EXPECT_THROW(port->WritePort(0x378, 0), reader::PortBusy);
    EXPECT_EQ(test_support::ErrorTextOf([&] { port->ReadPort(0x379); }), "Parallel port busy");
}

TEST(SystemPort, WithoutRightsToThePortEveryWayIsRefused) {
    const std::string result = test_support::RunUnprivileged([] {
        if (reader::OpenDirectPort(0x378) != nullptr) {
            return std::string("direct I/O granted");
        }
        const auto port = reader::OpenSystemPort(0x378);
        return test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); });
    });
    EXPECT_EQ(result, "Privileged instruction");
}

} // namespace
