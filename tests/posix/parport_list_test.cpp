// The kernel's records of its parallel ports, on folders laid out like /proc and /dev.
#include "parport_records.h"
#include "ppdev_port.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

// Builds small copies of the kernel's port records in a temporary directory and checks what the
// port listing, the path helpers and the probes make of them. A test first lays out port folders
// under proc() and nodes under dev(), then calls list(), which reads both roots as they are at
// that moment, so anything added later needs another call. Tests of the driver check and of device
// access use the same directory but pass their own paths. The directory belongs to the fixture, so
// each test starts with neither root present.
class ParportRecords : public ::testing::Test {
protected:
    // A port's folder with its base-addr and, unless holder is empty, devices/active.
    void AddPort(const std::string& name, const std::string& baseAddr,
                 const std::string& holder = "none\n") {
        std::filesystem::create_directories(proc() + "/" + name);
        WriteFile(proc() + "/" + name + "/base-addr", baseAddr);
        // An empty holder leaves out the whole devices folder, which differs from a record that
        // says "none".
        if (!holder.empty()) {
            std::filesystem::create_directories(proc() + "/" + name + "/devices");
            WriteFile(proc() + "/" + name + "/devices/active", holder);
        }
    }
    // The node is an ordinary empty file: enough to be found and opened, with no port behind it.
    void AddNode(const std::string& name) {
        std::filesystem::create_directories(dev());
        WriteFile(dev() + "/" + name, "");
    }
    std::vector<ports::ListedPort> list() const { return ports::ListParports(proc(), dev()); }
    std::string proc() const { return dir.file("proc"); }
    std::string dev() const { return dir.file("dev"); }

    TempDir dir;
};

TEST_F(ParportRecords, ListsEveryPortByNumberWithBaseEcpNodeAndHolder) {
    // An add-in card found first, then the board's two; parport10 sorts after parport2.
    AddPort("parport0", "53264\t53272\n");
    // An ECP base of 0 must come back as no ECP base, and the holder must lose its newline: "lp\n"
    // is listed as "lp".
    AddPort("parport2", "632\t0\n", "lp\n");
    // Decimal 888 is 0x378 and 1912 is 0x778. Sorted as text, parport10 would come before
    // parport2.
    AddPort("parport10", "888\t1912\n");
    AddNode("parport0");
    AddNode("parport2");
    AddNode("parport10");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0],
              (ports::ListedPort{"parport0", 0xD010, 0xD018, dev() + "/parport0", "none"}));
    EXPECT_EQ(ports[1],
              (ports::ListedPort{"parport2", 0x278, std::nullopt, dev() + "/parport2", "lp"}));
    EXPECT_EQ(ports[2],
              (ports::ListedPort{"parport10", 0x378, 0x778, dev() + "/parport10", "none"}));
}

TEST_F(ParportRecords, AMissingNodeOrDevicesFolderIsLeftOpen) {
    // Here -1 also means no ECP base, while the port itself stays listed.
    AddPort("parport0", "53264\t-1\n", "");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].base, 0xD010);
    EXPECT_EQ(ports[0].ecpBase, std::nullopt);
    EXPECT_EQ(ports[0].device, std::nullopt);
    EXPECT_EQ(ports[0].holder, std::nullopt);
}

TEST_F(ParportRecords, UnreadableAndMalformedRecordsAreSkipped) {
    AddPort("parport0", "0x378\t-1\n");
    AddPort("parport1", "");
    AddPort("parport2", "-888\n");
    AddPort("parportX", "888\t-1\n");
    // 65536 is 0x10000, one more than 16 bits hold; the next record tries the other end, a base of
    // 0.
    AddPort("parport4", "65536\t0\n");
    AddPort("parport5", "0\t0\n");
    std::filesystem::create_directories(proc() + "/parport3");
    // A folder where the file should be cannot be read.
    std::filesystem::create_directories(proc() + "/parport6/base-addr");
    // A plain file where a port's folder belongs.
    WriteFile(proc() + "/parport7", "888\n");
    // A space instead of a tab still separates the numbers, so this is the one port left, listed
    // despite the bad records around it.
    AddPort("parport12", "888 -1\n");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "parport12");
    EXPECT_EQ(ports[0].base, 0x378);
    EXPECT_EQ(ports::ListParports(dir.file("missing"), dev()).size(), 0u);
}

// The files a read looks at afresh are the listed port's own.
TEST_F(ParportRecords, TheHolderAndTheDeviceOfAListedPortAreItsOwn) {
    AddPort("parport0", "53264\t0\n");
    AddPort("parport1", "888\t0\n");
    const auto listed = list();
    ASSERT_EQ(listed.size(), 2u);
    // No node was added, so the path comes from the port's name and the folder, not from a device
    // found while listing.
    EXPECT_EQ(ports::DeviceOf(listed[0], dev()), dev() + "/parport0");
    EXPECT_EQ(ports::ActiveFileOf(listed[1], proc()), proc() + "/parport1/devices/active");
}

// The kernel keeps a folder under /sys/module for a loaded module, and for a built-in one that
// takes parameters, as parport_pc does.
TEST_F(ParportRecords, ThePcsDriverIsLoadedWhereTheModulesFolderHasIt) {
    const std::string modules = dir.file("module");
    // The parport folder alone must not count as the driver; only parport_pc does.
    std::filesystem::create_directories(modules + "/parport");
    EXPECT_FALSE(ports::ParportDriverLoaded(modules));
    EXPECT_FALSE(ports::ParportDriverLoaded(dir.file("missing")));
    std::filesystem::create_directories(modules + "/parport_pc/parameters");
    EXPECT_TRUE(ports::ParportDriverLoaded(modules));
}

TEST_F(ParportRecords, TheDeviceOpensOrIsMissing) {
    AddNode("parport0");
    EXPECT_EQ(ports::ProbeDevice(dev() + "/parport0"), ports::DeviceAccess::Opens);
    EXPECT_EQ(ports::ProbeDevice(dev() + "/parport1"), ports::DeviceAccess::Missing);
}

TEST_F(ParportRecords, ADeviceOnlyItsGroupMayOpenIsDenied) {
    AddNode("parport0");
    const std::string node = dev() + "/parport0";
    // Set explicitly, since the mode at creation depends on the umask. The probe then runs as
    // another user because root passes permission checks.
    ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        return std::string(ports::ProbeDevice(node) == ports::DeviceAccess::Denied ? "denied"
                                                                                   : "not denied");
    });
    EXPECT_EQ(result, "denied");
}

} // namespace
