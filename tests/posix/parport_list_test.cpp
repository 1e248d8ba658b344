// The kernel's records of its parallel ports, on folders laid out like /proc and /dev.
#include "linux_port_discovery.h"
#include "reader/parport_discovery.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using test_support::TempDir;
using test_support::WriteFile;

class ParportRecords : public ::testing::Test {
protected:
    // A port's folder with its base-addr and, unless holder is empty, devices/active.
    void AddPort(const std::string& name, const std::string& baseAddr,
                 const std::string& holder = "none\n") {
        std::filesystem::create_directories(proc() + "/" + name);
        WriteFile(proc() + "/" + name + "/base-addr", baseAddr);
        if (!holder.empty()) {
            std::filesystem::create_directories(proc() + "/" + name + "/devices");
            WriteFile(proc() + "/" + name + "/devices/active", holder);
        }
    }
    void AddNode(const std::string& name) {
        std::filesystem::create_directories(dev());
        WriteFile(dev() + "/" + name, "");
    }
    std::vector<reader::ListedPort> list() const { return reader::ListParports(proc(), dev()); }
    std::string proc() const { return dir.file("proc"); }
    std::string dev() const { return dir.file("dev"); }

    TempDir dir;
};

TEST_F(ParportRecords, ListsEveryPortByNumberWithBaseEcpNodeAndHolder) {
    // An add-in card found first, then the board's two; parport10 sorts after parport2.
    AddPort("parport0", "53264\t53272\n");
    AddPort("parport2", "632\t0\n", "lp\n");
    AddPort("parport10", "888\t1912\n");
    AddNode("parport0");
    AddNode("parport2");
    AddNode("parport10");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0],
              (reader::ListedPort{"parport0", 0xD010, 0xD018, dev() + "/parport0", "none"}));
    EXPECT_EQ(ports[1],
              (reader::ListedPort{"parport2", 0x278, std::nullopt, dev() + "/parport2", "lp"}));
    EXPECT_EQ(ports[2],
              (reader::ListedPort{"parport10", 0x378, 0x778, dev() + "/parport10", "none"}));
}

TEST_F(ParportRecords, AMissingNodeOrDevicesFolderIsLeftOpen) {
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
    AddPort("parport4", "65536\t0\n");
    AddPort("parport5", "0\t0\n");
    std::filesystem::create_directories(proc() + "/parport3");
    // A folder where the file should be cannot be read.
    std::filesystem::create_directories(proc() + "/parport6/base-addr");
    WriteFile(proc() + "/parport7", "888\n");
    AddPort("parport12", "888 -1\n");
    const auto ports = list();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "parport12");
    EXPECT_EQ(ports[0].base, 0x378);
    EXPECT_EQ(reader::ListParports(dir.file("missing"), dev()).size(), 0u);
}

// The port a read would use is the same one the list shows.
TEST_F(ParportRecords, TheDeviceForABaseIsTheListedOne) {
    AddPort("parport0", "53264\t0\n");
    AddPort("parport1", "888\t0\n");
    const auto found = reader::FindParportDevice(0xD010, proc(), dev());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->device, dev() + "/parport0");
    EXPECT_EQ(found->activeFile, proc() + "/parport0/devices/active");
}

class AccessProbe : public ParportRecords {
protected:
    reader::OfferedPort port(const std::optional<std::string>& device) const {
        return {0xD010, "$D010",
                reader::ListedPort{"parport0", 0xD010, std::nullopt, device, "none"}};
    }
    std::function<bool(std::uint16_t)> directIo(bool granted) {
        return [this, granted](std::uint16_t base) {
            asked.push_back(base);
            return granted;
        };
    }
    std::vector<std::uint16_t> asked;
};

TEST_F(AccessProbe, ADeviceThatOpensNeedsNoDirectIo) {
    AddNode("parport0");
    const auto facts = reader::ProbeParportAccess(port(dev() + "/parport0"), directIo(true));
    EXPECT_EQ(facts.device, reader::DeviceAccess::Opens);
    EXPECT_FALSE(facts.directIo);
    EXPECT_TRUE(asked.empty());
}

TEST_F(AccessProbe, WithoutADeviceDirectIoIsAskedForThatBase) {
    const auto missing = reader::ProbeParportAccess(port(dev() + "/parport0"), directIo(true));
    EXPECT_EQ(missing.device, reader::DeviceAccess::Missing);
    EXPECT_TRUE(missing.directIo);
    const auto unlisted =
        reader::ProbeParportAccess({0x378, "$378", std::nullopt}, directIo(false));
    EXPECT_EQ(unlisted.device, reader::DeviceAccess::Missing);
    EXPECT_FALSE(unlisted.directIo);
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{0xD010, 0x378}));
}

TEST_F(AccessProbe, ADeviceOnlyItsGroupMayOpenIsDenied) {
    AddNode("parport0");
    const std::string node = dev() + "/parport0";
    ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
    const std::string result = test_support::RunUnprivileged([&] {
        const auto facts =
            reader::ProbeParportAccess(port(node), [](std::uint16_t) { return false; });
        return std::string(facts.device == reader::DeviceAccess::Denied ? "denied" : "not denied");
    });
    EXPECT_EQ(result, "denied");
}

} // namespace
