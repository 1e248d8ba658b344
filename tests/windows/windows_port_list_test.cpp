// The parallel ports among the Ports class's devices, through a double of the setup API, and
// the ways to them through a double of the system.
#include "ports/machine_ports.h"
#include "ports/offered_ports.h"
#include "ports/port_error.h"

// The port layer's inside.
#include "port_opening.h"
#include "windows_port_list.h"
#include "windows_port_ways.h"

#include "support/counting_port.h"
#include "support/instant_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ports::IoRange;

struct Device {
    std::optional<std::wstring> portName;
    std::vector<IoRange> ranges;
};

class RecordsDouble : public ports::PortsClassRecords {
public:
    explicit RecordsDouble(std::vector<Device> devices) : devices_(std::move(devices)) {}

    bool NextDevice() override { return ++current_ < devices_.size(); }
    std::optional<std::wstring> PortName() override { return devices_.at(current_).portName; }
    std::vector<IoRange> AllocatedIoRanges() override { return devices_.at(current_).ranges; }

private:
    std::vector<Device> devices_;
    std::size_t current_ = static_cast<std::size_t>(-1);
};

TEST(WindowsPortList, ParallelPortsWithTheirBaseAndEcpRangeInTheSystemsOrder) {
    RecordsDouble records({
        {L"COM1", {{0x3F8, 0x3FF}}},
        {L"LPT3", {{0xD010, 0xD017}, {0xD000, 0xD003}}},
        {L"lpt1", {{0x378, 0x37F}}},
    });
    const auto listed = ports::ListWindowsPorts(records);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (ports::ListedPort{"LPT3", 0xD010, 0xD000, std::nullopt, std::nullopt}));
    EXPECT_EQ(listed[1],
              (ports::ListedPort{"LPT1", 0x378, std::nullopt, std::nullopt, std::nullopt}));
    const auto offered = ports::OfferedPorts(listed);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[2].name, "$D010");
    EXPECT_EQ(ports::OfferedPortNamed(offered, "lpt3"), &offered[2]);
}

// Windows keeps no holder of a port and has no device for it here: null, not "none".
TEST(WindowsPortList, AListedPortHasNoHolderRecord) {
    RecordsDouble records({{L"LPT3", {{0xD010, 0xD017}}}});
    const auto offered = ports::OfferedPorts(ports::ListWindowsPorts(records));
    EXPECT_EQ(offered[2].listed->holder, std::nullopt);
}

struct WaysCase {
    const char* name;
    bool listed;
    ports::InpOutState inpOut;
    bool portInstructions;
    ports::PortState state;
    ports::Cause cause;
    int inpOutWrites;
    int instructionWrites;
};

class WindowsWays : public ::testing::TestWithParam<WaysCase> {};

// The report and the read take the same way: InpOut32 first, then the port instructions.
TEST_P(WindowsWays, TheReportAndTheReadAgree) {
    const WaysCase& c = GetParam();
    int inpOutWrites = 0;
    int instructionWrites = 0;
    const ports::WindowsPortAccess system{
        [&] { return c.inpOut; },
        [&] { return std::make_unique<test_support::CountingPort>(inpOutWrites); },
        [&](std::uint16_t) { return c.portInstructions; },
        [&] { return std::make_unique<test_support::CountingPort>(instructionWrites); }};
    const ports::OfferedPort port =
        c.listed ? ports::OfferedPort{0xD010, "$D010",
                                      ports::ListedPort{"LPT3", 0xD010, std::nullopt, std::nullopt,
                                                        std::nullopt}}
                 : ports::OfferedPort{0x378, "$378", std::nullopt};
    const auto ways = ports::WindowsPortWays(port, system);
    const auto report = ports::AssessPort(port, ways);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.advice.cause, c.cause);

    test_support::InstantClock clock;
    const auto opened = ports::OpenByWays(port, ways, clock);
    try {
        opened->WritePort(port.base, 0);
        EXPECT_EQ(c.state, ports::PortState::Ready);
    } catch (const ports::PrivilegedInstruction& refused) {
        EXPECT_EQ(refused.advice(), report.advice);
    }
    EXPECT_EQ(inpOutWrites, c.inpOutWrites);
    EXPECT_EQ(instructionWrites, c.instructionWrites);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, WindowsWays,
    ::testing::Values(WaysCase{"InpOut", true, ports::InpOutState::Running, true,
                               ports::PortState::Ready, ports::Cause::None, 1, 0},
                      WaysCase{"PortInstructions", true, ports::InpOutState::NotInstalled, true,
                               ports::PortState::Ready, ports::Cause::None, 0, 1},
                      WaysCase{"ListedWithoutInpOut", true, ports::InpOutState::NotInstalled, false,
                               ports::PortState::Refused, ports::Cause::NoInpOut, 0, 0},
                      WaysCase{"UnlistedWithoutInpOut", false, ports::InpOutState::NotInstalled,
                               false, ports::PortState::Refused, ports::Cause::NoPortAtAddress, 0,
                               0},
                      WaysCase{"DriverRefused", true, ports::InpOutState::DriverNotRunning, false,
                               ports::PortState::Refused, ports::Cause::InpOutDriverNotRunning, 0,
                               0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsPortList, DevicesThatAreNoAddressableParallelPortAreLeftOut) {
    RecordsDouble records({
        {std::nullopt, {{0x278, 0x27F}}},
        {L"LPT", {{0x278, 0x27F}}},
        {L"LPTENUM", {{0x278, 0x27F}}},
        {L"LPT2", {}},
        {L"LPT4", {{0x10000, 0x10007}}},
        {L"LPT5", {{0, 7}}},
        {L"LPT6", {{0x3BC, 0x3B0}}},
        {L"LPT\u00B2", {{0x3BC, 0x3BF}}},
        {L"COM3", {{0xE000, 0xE007}}},
    });
    EXPECT_TRUE(ports::ListWindowsPorts(records).empty());
}

// Wine lists no port: the machine offers the classic two.
TEST(WindowsPortList, TheSystemsOwnListUnderThisSystem) {
    const auto listed = ports::ListSetupApiPorts();
    for (const auto& port : listed) {
        EXPECT_EQ(port.name.rfind("LPT", 0), 0u) << port.name;
        EXPECT_NE(port.base, 0);
    }
    const auto offered = ports::MachinePorts(ports::ThisSystem()).offered();
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0].name, "$378");
    EXPECT_EQ(offered[1].name, "$278");
}

} // namespace
