// The parallel and serial ports among the Ports class's devices, through a double of the setup
// API, and the ways to them through a double of the system.
#include "ports/machine_ports.h"
#include "ports/offered_ports.h"
#include "ports/port_error.h"

// The port layer's inside.
#include "port_opening.h"
#include "windows_port_list.h"
#include "windows_port_ways.h"

#include "ports/stand_in_ports.h"
#include "support/counting_port.h"
#include "support/instant_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ports::IoRange;

struct Device {
    std::optional<std::wstring> portName;
    std::vector<IoRange> ranges;
    std::optional<std::wstring> service = std::nullopt;
    std::optional<unsigned long> latencyTimer = std::nullopt;
    std::optional<std::wstring> enumerator = std::nullopt;
};

class RecordsDouble : public ports::PortsClassRecords {
public:
    explicit RecordsDouble(std::vector<Device> devices) : devices_(std::move(devices)) {}

    bool NextDevice() override { return ++current_ < devices_.size(); }
    std::optional<std::wstring> PortName() override { return devices_.at(current_).portName; }
    std::vector<IoRange> AllocatedIoRanges() override { return devices_.at(current_).ranges; }
    std::optional<std::wstring> Service() override { return devices_.at(current_).service; }
    std::optional<std::wstring> Enumerator() override { return devices_.at(current_).enumerator; }
    std::optional<unsigned long> LatencyTimer() override {
        return devices_.at(current_).latencyTimer;
    }

private:
    std::vector<Device> devices_;
    std::size_t current_ = static_cast<std::size_t>(-1);
};

TEST(WindowsPortList, ParallelPortsWithTheirBaseAndEcpRangeInTheSystemsOrder) {
    RecordsDouble records({
        {L"LPT3", {{0xD010, 0xD017}, {0xD000, 0xD003}}},
        {L"lpt1", {{0x378, 0x37F}}},
    });
    const auto listed = ports::ListWindowsPorts(records, {});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (ports::ListedPort{"LPT3", 0xD010, 0xD000, std::nullopt, std::nullopt}));
    EXPECT_EQ(listed[1],
              (ports::ListedPort{"LPT1", 0x378, std::nullopt, std::nullopt, std::nullopt}));
    const auto offered = ports::OfferedPorts(listed);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[2].name, "$D010");
    EXPECT_EQ(ports::OfferedPortNamed(offered, "lpt3"), &offered[2]);
}

// A USB-serial board's COM port has no I/O range; a UART's has one, which is no parallel port.
TEST(WindowsPortList, ComPortsComeAfterTheParallelOnesByNumberAsTheSystemNamesThem) {
    RecordsDouble records({
        {L"COM10", {}},
        {L"LPT3", {{0xD010, 0xD017}}},
        {L"com3", {}},
        {L"COM1", {{0x3F8, 0x3FF}}},
        {L"LPT1", {{0x378, 0x37F}}},
    });
    const auto listed = ports::ListWindowsPorts(records, {});
    std::vector<std::string> names;
    for (const auto& port : listed) {
        names.push_back(port.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LPT3", "LPT1", "COM1", "COM3", "COM10"}));
    EXPECT_EQ(listed[4], (ports::ListedPort{"COM10", 0, std::nullopt, "\\\\.\\COM10", std::nullopt,
                                            ports::PortKind::Serial, ports::SerialDriver{}}));

    const auto offered = ports::OfferedPorts(listed);
    ASSERT_EQ(offered.size(), 9u);
    std::vector<std::string> box;
    for (const auto& port : offered) {
        box.push_back(port.name);
    }
    EXPECT_EQ(box, (std::vector<std::string>{"$378", "$278", "$D010", "COM1", "COM1 (board)",
                                             "COM3", "COM3 (board)", "COM10", "COM10 (board)"}));
    for (const char* name : {"com3", "COM3", "Com3", "\\\\.\\COM3"}) {
        EXPECT_EQ(ports::OfferedPortNamed(offered, name), &offered[5]) << name;
    }
    EXPECT_EQ(ports::OfferedPortNamed(offered, "\\\\.\\COM10"), &offered[7]);
    EXPECT_EQ(ports::OfferedPortNamed(offered, "com10 (board)"), &offered[8]);
    EXPECT_EQ(ports::OfferedPortNamed(offered, "com2"), nullptr);
    // A COM port's number is the program's own, never one of a parallel port's addresses; each
    // is followed by a reader board on it.
    for (std::size_t k = 3; k < offered.size(); ++k) {
        EXPECT_EQ(offered[k].kind, k % 2 == 1 ? ports::PortKind::Serial : ports::PortKind::Board);
        for (std::size_t p = 0; p < 3; ++p) {
            EXPECT_NE(offered[k].base, offered[p].base);
        }
    }
}

// Windows keeps no holder of a port and has no device for it here: null, not "none".
TEST(WindowsPortList, AListedPortHasNoHolderRecord) {
    RecordsDouble records({{L"LPT3", {{0xD010, 0xD017}}}});
    const auto offered = ports::OfferedPorts(ports::ListWindowsPorts(records, {}));
    EXPECT_EQ(offered[2].listed->holder, std::nullopt);
}

struct WaysCase {
    const char* name;
    bool listed;
    bool lptListed; // whether Windows lists any LPT port
    ports::InpOutState inpOut;
    bool portInstructions;
    ports::PortState state;
    ports::Cause cause;
    int inpOutWrites;
    int instructionWrites;
};

// The ways to a parallel port never open a COM port.
ports::Opening NoComPortOpens(const ports::ListedPort& port, std::uint16_t) {
    ADD_FAILURE() << "opened COM port " << port.name;
    return {};
}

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
        [&] { return std::make_unique<test_support::CountingPort>(instructionWrites); },
        NoComPortOpens,
        NoComPortOpens};
    const ports::OfferedPort port =
        c.listed ? ports::OfferedPort{0xD010, "$D010",
                                      ports::ListedPort{"LPT3", 0xD010, std::nullopt, std::nullopt,
                                                        std::nullopt}}
                 : ports::OfferedPort{0x378, "$378", std::nullopt};
    const auto ways = ports::WindowsPortWays(port, c.lptListed, system);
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
    ::testing::Values(
        WaysCase{"InpOut", true, true, ports::InpOutState::Running, true, ports::PortState::Ready,
                 ports::Cause::None, 1, 0},
        WaysCase{"PortInstructions", true, true, ports::InpOutState::NotInstalled, true,
                 ports::PortState::Ready, ports::Cause::None, 0, 1},
        WaysCase{"ListedWithoutInpOut", true, true, ports::InpOutState::NotInstalled, false,
                 ports::PortState::Refused, ports::Cause::NoInpOut, 0, 0},
        WaysCase{"UnlistedWithoutInpOut", false, true, ports::InpOutState::NotInstalled, false,
                 ports::PortState::Refused, ports::Cause::NoPortAtAddress, 0, 0},
        // No LPT port at all: the PC has none, and the serial board is the way.
        WaysCase{"NoPortListedWithoutInpOut", false, false, ports::InpOutState::NotInstalled, false,
                 ports::PortState::Refused, ports::Cause::NoParallelPort, 0, 0},
        WaysCase{"NoPortListedWithInpOut", false, false, ports::InpOutState::Running, false,
                 ports::PortState::Ready, ports::Cause::None, 1, 0},
        WaysCase{"DriverRefused", true, true, ports::InpOutState::DriverNotRunning, false,
                 ports::PortState::Refused, ports::Cause::InpOutDriverNotRunning, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What opening the COM port does.
struct ComSystem {
    ports::OpenOutcome outcome = ports::OpenOutcome::Opened;
    std::string reason; // the system's, where the open fails
    int writes = 0;
    int instructionWrites = 0;
    std::vector<std::string> asked;

    ports::WindowsPortAccess access() {
        return {[] { return ports::InpOutState::Running; },
                [this] { return std::make_unique<test_support::CountingPort>(instructionWrites); },
                [](std::uint16_t) { return true; },
                [this] { return std::make_unique<test_support::CountingPort>(instructionWrites); },
                [this](const ports::ListedPort& port, std::uint16_t) {
                    asked.push_back(*port.device);
                    switch (outcome) {
                    case ports::OpenOutcome::Opened:
                        return ports::Opening{outcome,
                                              std::make_unique<test_support::CountingPort>(writes)};
                    case ports::OpenOutcome::Failed:
                        return ports::Opening{outcome,
                                              std::make_unique<ports::FailedPort>(
                                                  "Serial port open failed: " + reason,
                                                  ports::PortAdvice{ports::Cause::ComPortFails,
                                                                    std::nullopt, reason})};
                    case ports::OpenOutcome::Busy:
                    case ports::OpenOutcome::Unavailable:
                        break;
                    }
                    return ports::Opening{outcome, nullptr};
                },
                [](const ports::ListedPort&, std::uint16_t) {
                    ADD_FAILURE() << "a reader board opened";
                    return ports::Opening{};
                }};
    }
};

const ports::OfferedPort Com10{1, "COM10",
                               ports::ListedPort{"COM10", 0, std::nullopt, "\\\\.\\COM10",
                                                 std::nullopt, ports::PortKind::Serial},
                               ports::PortKind::Serial};

// What a read through the ways did: the advice it failed with, if it did.
std::optional<ports::PortAdvice> ReadFails(const std::vector<ports::PortWay>& ways,
                                           std::string* error = nullptr) {
    test_support::InstantClock clock;
    try {
        ports::OpenByWays(Com10, ways, clock)->WritePort(Com10.base, 0);
    } catch (const ports::PortAccessError& failed) {
        if (error != nullptr) {
            *error = failed.what();
        }
        return failed.advice();
    }
    return std::nullopt;
}

struct ComWaysCase {
    const char* name;
    ports::OpenOutcome outcome;
    const char* reason;
    const char* error; // the read's, "" when it reads
    std::optional<ports::PortAdvice> advice;
};

class ComWays : public ::testing::TestWithParam<ComWaysCase> {};

// A listed COM port is ready without an open, which may block for seconds or move the lines;
// the read's open tells what the port is now. InpOut32 and the port instructions, ready as they
// are, never go to it.
TEST_P(ComWays, TheReportOpensNothingAndTheReadSaysWhatTheOpenFound) {
    const ComWaysCase& c = GetParam();
    ComSystem system;
    system.outcome = c.outcome;
    system.reason = c.reason;
    const ports::WindowsPortAccess access = system.access();
    const auto ways = ports::WindowsPortWays(Com10, true, access);

    const auto report = ports::AssessPort(Com10, ways);
    EXPECT_EQ(ports::StateText(report), "ready (serial)");
    EXPECT_TRUE(system.asked.empty());

    std::string error;
    EXPECT_EQ(ReadFails(ways, &error), c.advice);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(system.writes, c.advice ? 0 : 1);
    EXPECT_EQ(system.instructionWrites, 0);
    for (const std::string& device : system.asked) {
        EXPECT_EQ(device, "\\\\.\\COM10");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Opens, ComWays,
    ::testing::Values(ComWaysCase{"Opened", ports::OpenOutcome::Opened, "", "", std::nullopt},
                      ComWaysCase{"InUse", ports::OpenOutcome::Busy, "", "Serial port busy",
                                  ports::PortAdvice{ports::Cause::ComPortInUse}},
                      // The board was pulled out after the list was made.
                      ComWaysCase{"Gone", ports::OpenOutcome::Unavailable, "",
                                  "Serial port not found",
                                  ports::PortAdvice{ports::Cause::NoComPort}},
                      ComWaysCase{"Fails", ports::OpenOutcome::Failed,
                                  "The device is not ready (error 21)",
                                  "Serial port open failed: The device is not ready (error 21)",
                                  ports::PortAdvice{ports::Cause::ComPortFails, std::nullopt,
                                                    "The device is not ready (error 21)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The driver each COM port's wait follows: the service Windows bound, and FTDI's latency timer.
TEST(WindowsPortList, EachComPortHasTheDriverWindowsBound) {
    RecordsDouble records({
        {L"COM1", {{0x3F8, 0x3FF}}, L"Serial"},
        {L"COM3", {}, L"FTSER2K", 2},
        {L"COM4", {}, L"FTSER2K", 0},
        {L"COM5", {}, L"usbser"},
        {L"COM6", {}, L"CH341SER_A64"},
        // A Bluetooth link's port, by either the bus or the service.
        {L"COM7", {}, L"BTHMODEM"},
        {L"COM8", {}, L"", std::nullopt, L"BTHENUM"},
    });
    const auto listed = ports::ListWindowsPorts(records, {});
    ASSERT_EQ(listed.size(), 5u);
    std::vector<std::optional<std::chrono::microseconds>> waits;
    for (const auto& port : listed) {
        ASSERT_TRUE(port.driver.has_value());
        const auto settle = ports::SettleFor(*port.driver);
        waits.push_back(settle ? std::optional(settle->wait) : std::nullopt);
    }
    using std::chrono::milliseconds;
    EXPECT_EQ(waits, (std::vector<std::optional<std::chrono::microseconds>>{
                         milliseconds(0), milliseconds(4),
                         // A latency timer of 0 is none the driver takes: its default.
                         milliseconds(18), std::nullopt, ports::SafeSettle}));
}

// An ACM port's driver reports no CTS: only a reader board's entry is offered, and a read there
// opens the board.
TEST(ComWays, AnAcmPortIsReadThroughABoardOnly) {
    ComSystem system;
    ports::WindowsPortAccess access = system.access();
    int boardOpens = 0;
    int boardWrites = 0;
    access.openBoard = [&](const ports::ListedPort&, std::uint16_t) {
        ++boardOpens;
        return ports::Opening{ports::OpenOutcome::Opened,
                              std::make_unique<test_support::CountingPort>(boardWrites)};
    };
    ports::ListedPort listed = *Com10.listed;
    listed.driver = ports::SerialDriver{"usbser"};
    const auto offered = ports::OfferedPorts({listed});
    ASSERT_EQ(offered.size(), 3u);
    const ports::OfferedPort& acm = offered.back();
    EXPECT_EQ(acm.kind, ports::PortKind::Board);
    const auto ways = ports::WindowsPortWays(acm, true, access);
    EXPECT_EQ(ports::StateText(ports::AssessPort(acm, ways)), "ready (board)");
    test_support::InstantClock clock;
    ports::OpenByWays(acm, ways, clock)->WritePort(acm.base, 0);
    EXPECT_EQ(boardOpens, 1);
    EXPECT_EQ(boardWrites, 1);
    EXPECT_TRUE(system.asked.empty());
}

// Wine's COM ports, and those of a driver that installs no device of the class, are named in
// the registry's SERIALCOMM alone.
TEST(WindowsPortList, ComPortsOnlyTheRegistryNamesJoinTheClasssOnes) {
    RecordsDouble records({
        {L"COM3", {}, L"FTSER2K", 2},
        {L"LPT1", {{0x378, 0x37F}}},
        {L"COM8", {}, L"", std::nullopt, L"BTHENUM"},
    });
    const std::vector<ports::SerialCommEntry> serialComm{
        {L"\\Device\\Serial8", L"COM9"},
        {L"\\Device\\VCP0", L"COM3"},
        {L"\\Device\\Serial0", L"com1"},
        // Bluetooth links, by the class's record or by their device's name.
        {L"\\Device\\BthModem1", L"COM8"},
        {L"\\Device\\BthModem0", L"COM7"},
        {L"\\Device\\com0com10", L"CNCA0"},
        {L"\\Device\\Serial9", L"COM9"},
    };
    const auto listed = ports::ListWindowsPorts(records, serialComm);
    std::vector<std::string> names;
    for (const auto& port : listed) {
        names.push_back(port.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LPT1", "COM1", "COM3", "COM9"}));
    EXPECT_EQ(listed[1], (ports::ListedPort{"COM1", 0, std::nullopt, "\\\\.\\COM1", std::nullopt,
                                            ports::PortKind::Serial, ports::SerialDriver{}}));
    // The class's record of a port, with its driver, is the one kept.
    EXPECT_EQ(listed[2].driver->name, "FTSER2K");
    // A driver unknown: the wait that is safe for any chip, and a board's entry after it.
    EXPECT_EQ(ports::SettleFor(*listed[3].driver)->wait, ports::SafeSettle);
    std::vector<std::string> box;
    for (const auto& port : ports::OfferedPorts(listed)) {
        box.push_back(port.name);
    }
    EXPECT_EQ(box, (std::vector<std::string>{"$378", "$278", "COM1", "COM1 (board)", "COM3",
                                             "COM3 (board)", "COM9", "COM9 (board)"}));
}

TEST(WindowsPortList, DevicesThatAreNoAddressablePortAreLeftOut) {
    RecordsDouble records({
        {std::nullopt, {{0x278, 0x27F}}},
        {L"LPT", {{0x278, 0x27F}}},
        {L"LPTENUM", {{0x278, 0x27F}}},
        {L"LPT2", {}},
        {L"LPT4", {{0x10000, 0x10007}}},
        {L"LPT5", {{0, 7}}},
        {L"LPT6", {{0x3BC, 0x3B0}}},
        {L"LPT\u00B2", {{0x3BC, 0x3BF}}},
        {L"COM", {}},
        {L"COMX", {}},
        {L"COM1234", {}},
        {L"COM\u00B3", {}},
        {L"CNCA0", {}},
    });
    EXPECT_TRUE(ports::ListWindowsPorts(records, {}).empty());
}

// Wine lists no parallel port: the machine offers the classic two.
TEST(WindowsPortList, TheSystemsOwnListUnderThisSystem) {
    const auto listed = ports::ListSetupApiPorts();
    for (const auto& port : listed) {
        const bool serial = port.kind == ports::PortKind::Serial;
        EXPECT_EQ(port.name.rfind(serial ? "COM" : "LPT", 0), 0u) << port.name;
        EXPECT_EQ(port.base != 0, !serial) << port.name;
    }
    const auto offered = ports::MachinePorts(ports::ThisSystem()).offered();
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0].name, "$378");
    EXPECT_EQ(offered[1].name, "$278");
}

} // namespace
