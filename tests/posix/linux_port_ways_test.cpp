// Linux's ways to a port: what orva-card ports reports and what a read does agree, for every
// combination of what the kernel tells.
#include "ports/port_error.h"

// The port layer's inside.
#include "linux_port_ways.h"
#include "port_opening.h"
#include "serial_records.h"
#include "settling_port.h"

#include "support/counting_port.h"
#include "support/instant_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ports::Cause;
using ports::DeviceAccess;
using ports::DirectIo;
using ports::PortAccessWay;
using ports::PortState;

// The kernel as a test lays it out: what it tells, and the ports that the ways open.
struct FakeKernel {
    // The first four fields are set by position in the tests, as in FakeKernel{Missing, "none",
    // directIo, loaded}, so their order must stay. The later ones are set by name.
    DeviceAccess device = DeviceAccess::Opens;
    std::string holder = "none";
    DirectIo directIo = DirectIo::NotGranted;
    bool parportDriverLoaded = false;
    // The ports that the ways open count their writes into these fields, so the kernel must
    // outlive them, and the counts can still be read once a port is gone.
    int ppdevWrites = 0;
    int directWrites = 0;
    ports::TtyAccess tty = ports::TtyAccess::Opens;
    // An empty optional means that no holder is known. The parallel port's holder above is a plain
    // text instead, where the word "none" says the same.
    std::optional<std::string> ttyHolder = std::nullopt;
    // Another program takes the port exclusively between the assessment and the open.
    bool ttyTakenMeanwhile = false;
    // The board is pulled out between the assessment and the open.
    bool ttyGoneMeanwhile = false;
    // Counts attempts, also those that end busy or unavailable, so that zero proves the tty was
    // never tried. ttyWrites alone would miss an open that was refused.
    int ttyOpens = 0;
    int ttyWrites = 0;
    std::optional<std::string> lineGrabbers = std::nullopt;
    ports::TtyAccess usb = ports::TtyAccess::Opens;
    int bitBangWrites = 0;
    bool usbDeviceClaimed = false; // by another program, as libusb finds at the open
    int boardWrites = 0;

    // Each function captures this kernel by pointer and reads its fields when called. A test may
    // therefore change a fact after taking the access, but the kernel must stay where it is and
    // live as long as the access is used.
    ports::KernelPortAccess access() {
        ports::KernelPortAccess kernel;
        kernel.device = [this](const ports::ListedPort&) { return device; };
        kernel.holder = [this](const ports::ListedPort&) { return holder; };
        kernel.directIo = [this](std::uint16_t) { return directIo; };
        kernel.parportDriverLoaded = [this] { return parportDriverLoaded; };
        // The claim succeeds whatever device and holder say. A read that tried it in spite of a
        // holder or a denied device would thus leave a count in ppdevWrites, which the tests would
        // see.
        kernel.claimPpdev = [this](const ports::ListedPort&, std::uint16_t,
                                   std::chrono::milliseconds) {
            return ports::Opening{ports::OpenOutcome::Opened,
                                  std::make_unique<test_support::CountingPort>(ppdevWrites)};
        };
        kernel.openDirect = [this](std::uint16_t) {
            return std::make_unique<test_support::CountingPort>(directWrites);
        };
        kernel.tty = [this](const ports::ListedPort&) { return tty; };
        kernel.ttyHolder = [this](const ports::ListedPort&) { return ttyHolder; };
        kernel.openTty = [this](const ports::ListedPort&, std::uint16_t) {
            // Counted before the two early returns below, so that a failed open counts too.
            ++ttyOpens;
            // The tty's facts still say that it is free, so this is the one place where a
            // latecomer shows. If both switches were set, busy would win over gone.
            if (ttyTakenMeanwhile) {
                return ports::Opening{ports::OpenOutcome::Busy, nullptr};
            }
            if (ttyGoneMeanwhile) {
                return ports::Opening{ports::OpenOutcome::Unavailable, nullptr};
            }
            return ports::Opening{ports::OpenOutcome::Opened,
                                  std::make_unique<test_support::CountingPort>(ttyWrites)};
        };
        kernel.openBoard = [this](const ports::ListedPort&, std::uint16_t) {
            return ports::Opening{ports::OpenOutcome::Opened,
                                  std::make_unique<test_support::CountingPort>(boardWrites)};
        };
        kernel.lineGrabbers = [this] { return lineGrabbers; };
        kernel.usbDevice = [this](const ports::UsbDevice&) { return usb; };
        kernel.openBitBang = [this](const ports::UsbDevice&, const ports::BitBangChip&,
                                    std::uint16_t) {
            // Told at the open alone: usbDevice goes on answering with the usb field, as if the
            // device could be had.
            if (usbDeviceClaimed) {
                return ports::Opening{ports::OpenOutcome::Busy, nullptr};
            }
            return ports::Opening{ports::OpenOutcome::Opened,
                                  std::make_unique<test_support::CountingPort>(bitBangWrites)};
        };
        return kernel;
    }
};

// The record's last field says "none" in every case, while the kernel's holder varies. A busy
// result therefore comes from asking the kernel and not from the record made at listing.
const ports::OfferedPort ListedD010{
    0xD010, "$D010", ports::ListedPort{"parport0", 0xD010, std::nullopt, "/dev/parport0", "none"}};

// The expected answer to one set of facts. In the table below access is filled in just for a ready
// port, whose cause is None; a busy or refused one has no way and a cause that tells why.
struct AgreementCase {
    DeviceAccess device;
    const char* holder;
    DirectIo directIo;
    PortState state;
    std::optional<PortAccessWay> access;
    Cause cause;
};

// What a read did: the way whose registers it wrote, or the error it ended with.
struct ReadResult {
    // Of wrote and failed one is set and the other empty when a read goes as it should: a write
    // that got through leaves a count, and an error ends the read before any register is written.
    std::optional<PortAccessWay> wrote;
    std::optional<PortState> failed;
    ports::PortAdvice advice;
    std::string error; // a serial port's refusal
};

// Opens the port by the given ways and writes one zero to its base. One try covers both steps, as
// the opener may hand back a port that throws only when it is used. What happened is then read
// from the exception or from the kernel's counters. An exception of another type is not caught and
// fails the test.
ReadResult Read(const ports::OfferedPort& port, const std::vector<ports::PortWay>& ways,
                FakeKernel& kernel) {
    test_support::InstantClock clock;
    ReadResult result;
    try {
        // The opened port lives until the end of this statement. The counters are the kernel's, so
        // they can be examined afterwards.
        ports::OpenByWays(port, ways, clock)->WritePort(port.base, 0);
    } catch (const ports::PortBusy& busy) {
        result.failed = PortState::Busy;
        result.advice = busy.advice();
    } catch (const ports::PrivilegedInstruction& refused) {
        result.failed = PortState::Refused;
        result.advice = refused.advice();
    } catch (const ports::SerialPortRefused& refused) {
        // Only this refusal fills in the error text. A test that compares the text therefore also
        // checks that a serial port's own exception was thrown, not the parallel port's.
        result.failed = PortState::Refused;
        result.advice = refused.advice();
        result.error = refused.what();
    }
    // The order of these checks does not matter as long as one counter at most is above zero,
    // which the sum below makes sure of.
    if (kernel.ppdevWrites > 0) {
        result.wrote = PortAccessWay::Ppdev;
    }
    if (kernel.directWrites > 0) {
        result.wrote = PortAccessWay::Direct;
    }
    if (kernel.ttyWrites > 0) {
        result.wrote = PortAccessWay::Serial;
    }
    if (kernel.bitBangWrites > 0) {
        result.wrote = PortAccessWay::BitBang;
    }
    if (kernel.boardWrites > 0) {
        result.wrote = PortAccessWay::Board;
    }
    // One write was asked for, so the counters together may reach 1 and no more. A read that wrote
    // by one way and then went on to another would give 2.
    EXPECT_LE(kernel.ppdevWrites + kernel.directWrites + kernel.ttyWrites + kernel.bitBangWrites +
                  kernel.boardWrites,
              1);
    return result;
}

// The test's name, made of the three facts, which differ from case to case as GoogleTest demands
// of names. Denied, "ppdev0" and Granted give DeviceDeniedHolderppdev0DirectIo; Opens, "none" and
// NotGranted give DeviceOpensHolderNoneNoDirectIo.
std::string CaseName(const AgreementCase& c) {
    // Indexed by the enum's value, so the texts must stand in the order in which DeviceAccess
    // declares its values. A value added there needs its text here, or the index runs past the
    // end.
    const char* const devices[] = {"Opens", "Missing", "Denied"};
    return std::string("Device") + devices[static_cast<int>(c.device)] + "Holder" +
           (std::string(c.holder) == "none" ? "None" : c.holder) +
           (c.directIo == DirectIo::Granted ? "DirectIo" : "NoDirectIo");
}

class Agreement : public ::testing::TestWithParam<AgreementCase> {};

// Builds the ways once and gives the same list to the report and to the read. Any difference
// between the two then comes from how they judge the ways, not from what they were given.
TEST_P(Agreement, TheReportAndTheReadTakeTheSameWay) {
    const AgreementCase& c = GetParam();
    FakeKernel kernel{c.device, c.holder, c.directIo};
    const ports::KernelPortAccess access = kernel.access();
    const auto ways = ports::LinuxPortWays(ListedD010, true, access);

    const ports::PortAssessment report = ports::AssessPort(ListedD010, ways);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.access, c.access);
    EXPECT_EQ(report.advice.cause, c.cause);

    const ReadResult read = Read(ListedD010, ways, kernel);
    if (c.state == PortState::Ready) {
        EXPECT_EQ(read.wrote, c.access);
        EXPECT_FALSE(read.failed.has_value());
    } else {
        // No register of the port is touched, by any way.
        EXPECT_FALSE(read.wrote.has_value());
        EXPECT_EQ(read.failed, c.state);
        // The user must get the same counsel from a failed read as from the report, down to the
        // holder's name.
        EXPECT_EQ(read.advice, report.advice);
    }
}

// Opens, Denied and Missing are short for the parallel port device's access. TtyAccess has values
// of the same names, which is why the serial cases further down spell theirs in full.
constexpr auto Opens = DeviceAccess::Opens;
constexpr auto Denied = DeviceAccess::Denied;
constexpr auto Missing = DeviceAccess::Missing;
constexpr auto Granted = DirectIo::Granted;
constexpr auto NotGranted = DirectIo::NotGranted;
constexpr auto Ready = PortState::Ready;
constexpr auto Busy = PortState::Busy;
constexpr auto Refused = PortState::Refused;
constexpr auto Ppdev = PortAccessWay::Ppdev;
constexpr auto Direct = PortAccessWay::Direct;
const std::optional<PortAccessWay> NoWay;

// All 18 combinations of three device states, three holders and two direct I/O answers. A holder
// makes the port busy whatever else is true. Without one, a device that opens is used even where
// direct I/O is granted. Direct I/O comes next, and only when that is not granted either is the
// port refused, with a cause that depends on the device. KernelForbids is left to the refusals
// below.
INSTANTIATE_TEST_SUITE_P(
    KernelFacts, Agreement,
    ::testing::Values(
        AgreementCase{Opens, "none", NotGranted, Ready, Ppdev, Cause::None},
        AgreementCase{Opens, "none", Granted, Ready, Ppdev, Cause::None},
        AgreementCase{Denied, "none", NotGranted, Refused, NoWay, Cause::NotInGroupLp},
        AgreementCase{Denied, "none", Granted, Ready, Direct, Cause::None},
        AgreementCase{Missing, "none", NotGranted, Refused, NoWay, Cause::NoDeviceNodes},
        AgreementCase{Missing, "none", Granted, Ready, Direct, Cause::None},
        AgreementCase{Opens, "lp", NotGranted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Opens, "lp", Granted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Denied, "lp", NotGranted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Denied, "lp", Granted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Missing, "lp", NotGranted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Missing, "lp", Granted, Busy, NoWay, Cause::HeldByPrinterDriver},
        AgreementCase{Opens, "ppdev0", NotGranted, Busy, NoWay, Cause::HeldByAnotherProgram},
        AgreementCase{Opens, "ppdev0", Granted, Busy, NoWay, Cause::HeldByAnotherProgram},
        AgreementCase{Denied, "ppdev0", NotGranted, Busy, NoWay, Cause::HeldByAnotherProgram},
        AgreementCase{Denied, "ppdev0", Granted, Busy, NoWay, Cause::HeldByAnotherProgram},
        AgreementCase{Missing, "ppdev0", NotGranted, Busy, NoWay, Cause::HeldByAnotherProgram},
        AgreementCase{Missing, "ppdev0", Granted, Busy, NoWay, Cause::HeldByAnotherProgram}),
    [](const auto& info) { return CaseName(info.param); });

TEST(Agreement, TheHolderIsNamedInTheStateAndTheAdvice) {
    // Direct I/O is granted and the device denied, so direct access would be the way if nobody
    // held the port. The holder must be named all the same.
    FakeKernel kernel{Denied, "ppdev0", Granted};
    const ports::KernelPortAccess access = kernel.access();
    const auto report =
        ports::AssessPort(ListedD010, ports::LinuxPortWays(ListedD010, true, access));
    EXPECT_EQ(ports::StateText(report), "busy: held by ppdev0");
    EXPECT_EQ(report.advice.holder, "ppdev0");
}

struct RefusalCase {
    const char* name;
    // listed says whether this port is in the kernel's records, and kernelListsPorts whether any
    // port is. A listed port with no ports listed would contradict itself, and the table has no
    // such case.
    bool listed;
    bool kernelListsPorts;
    bool parportDriverLoaded;
    DirectIo directIo;
    Cause cause;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Each refused port has the one cause that the user can act on first.
TEST_P(Refusal, NamesTheCauseToMend) {
    const RefusalCase& c = GetParam();
    // No device node and no holder, so that direct I/O is the one way left, and no case in the
    // table grants it.
    FakeKernel kernel{Missing, "none", c.directIo, c.parportDriverLoaded};
    const ports::KernelPortAccess access = kernel.access();
    const ports::OfferedPort port =
        c.listed ? ListedD010 : ports::OfferedPort{0x378, "$378", std::nullopt};
    const auto ways = ports::LinuxPortWays(port, c.kernelListsPorts, access);
    const auto report = ports::AssessPort(port, ways);
    EXPECT_EQ(report.state, Refused);
    EXPECT_EQ(report.advice.cause, c.cause);
    // A read that wrongly succeeded would leave the advice as it was made, without a cause, and
    // fail here as well, because every case expects a cause.
    EXPECT_EQ(Read(port, ways, kernel).advice.cause, c.cause);
}

// Where no port is listed at all, the driver decides the cause, even if the kernel forbids direct
// I/O. Where others are listed, an unlisted port is missing at its address, or out of reach if
// direct I/O is forbidden. A listed port without a node is told about the node, as direct I/O is
// not what it needs first.
INSTANTIATE_TEST_SUITE_P(
    Causes, Refusal,
    ::testing::Values(
        RefusalCase{"KernelListsNoPortAtAll", false, false, false, NotGranted, Cause::NoPortDriver},
        RefusalCase{"KernelListsNoPortAndForbidsDirectIo", false, false, false,
                    DirectIo::KernelForbids, Cause::NoPortDriver},
        // The driver is loaded and finds no port: loading it again would end nowhere.
        RefusalCase{"DriverLoadedAndNoPortListed", false, false, true, NotGranted,
                    Cause::NoParallelPort},
        RefusalCase{"DriverLoadedNoPortListedAndDirectIoImpossible", false, false, true,
                    DirectIo::KernelForbids, Cause::NoParallelPort},
        RefusalCase{"NoPortAtThisAddress", false, true, true, NotGranted, Cause::NoPortAtAddress},
        RefusalCase{"UnlistedAndDirectIoImpossible", false, true, true, DirectIo::KernelForbids,
                    Cause::DirectIoImpossible},
        RefusalCase{"ListedWithoutDevicesAndDirectIoImpossible", true, true, true,
                    DirectIo::KernelForbids, Cause::NoDeviceNodes}),
    [](const auto& info) { return std::string(info.param.name); });

// A serial port as it is offered, with the base 0 because it has no I/O address here. The kind is
// set twice, in the kernel's record and in the offer, and the board tests change the offer's
// alone.
ports::OfferedPort SerialPort(std::optional<std::string> device) {
    ports::ListedPort listed;
    listed.name = "ttyUSB0";
    listed.device = std::move(device);
    listed.kind = ports::PortKind::Serial;
    return {0, "ttyUSB0", listed, ports::PortKind::Serial};
}

struct SerialCase {
    const char* name;
    ports::TtyAccess tty;
    std::optional<std::string> holder;
    // False leaves the record without a device path. That differs from TtyAccess::Missing, where
    // the path is recorded but the kernel finds nothing there; both end as NoSerialDevice.
    bool deviceListed;
    PortState state;
    ports::PortAdvice advice;
};

class SerialAgreement : public ::testing::TestWithParam<SerialCase> {};

// The tty is a serial port's one way: direct I/O, granted or not, never goes to it.
TEST_P(SerialAgreement, TheReportAndTheReadTakeTheTtyOrNothing) {
    const SerialCase& c = GetParam();
    // The parallel port's device opens and direct I/O is granted, so that a read that strayed from
    // the tty would succeed and show up in another counter.
    FakeKernel kernel{Opens, "none", Granted};
    kernel.tty = c.tty;
    kernel.ttyHolder = c.holder;
    const ports::KernelPortAccess access = kernel.access();
    const auto port =
        SerialPort(c.deviceListed ? std::optional<std::string>("/dev/ttyUSB0") : std::nullopt);
    const auto ways = ports::LinuxPortWays(port, true, access);

    const ports::PortAssessment report = ports::AssessPort(port, ways);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.advice, c.advice);

    const ReadResult read = Read(port, ways, kernel);
    if (c.state == Ready) {
        // These are checked only here because access has no field in SerialCase: a ready port in
        // this table has the serial way and no other.
        EXPECT_EQ(report.access, PortAccessWay::Serial);
        EXPECT_EQ(ports::StateText(report), "ready (serial)");
        EXPECT_EQ(read.wrote, PortAccessWay::Serial);
    } else {
        EXPECT_FALSE(read.wrote.has_value());
        EXPECT_EQ(read.failed, c.state);
        EXPECT_EQ(read.advice, report.advice);
    }
}

// A reader board on the same tty is judged by the tty's facts alike, and read through the board.
TEST_P(SerialAgreement, ABoardOnTheTtyIsJudgedAlikeAndReadThroughIt) {
    const SerialCase& c = GetParam();
    FakeKernel kernel{Opens, "none", Granted};
    kernel.tty = c.tty;
    kernel.ttyHolder = c.holder;
    const ports::KernelPortAccess access = kernel.access();
    ports::OfferedPort board =
        SerialPort(c.deviceListed ? std::optional<std::string>("/dev/ttyUSB0") : std::nullopt);
    // Only the offer's kind changes. The record below it is still a serial port's, and so are the
    // facts by which the port is judged.
    board.kind = ports::PortKind::Board;
    const auto ways = ports::LinuxPortWays(board, true, access);

    const ports::PortAssessment report = ports::AssessPort(board, ways);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.advice, c.advice);
    const ReadResult read = Read(board, ways, kernel);
    // Holds for the ready case too: the board is opened through openBoard, which has a counter of
    // its own, and not as a plain tty whose lines are driven.
    EXPECT_EQ(kernel.ttyOpens, 0);
    if (c.state == Ready) {
        EXPECT_EQ(ports::StateText(report), "ready (board)");
        EXPECT_EQ(read.wrote, PortAccessWay::Board);
    } else {
        EXPECT_FALSE(read.wrote.has_value());
        EXPECT_EQ(read.failed, c.state);
    }
}

// Being held comes before being denied: brltty's port is busy although this user could not open it
// anyway. A missing device, or none recorded, is refused without a holder to name.
INSTANTIATE_TEST_SUITE_P(
    TtyFacts, SerialAgreement,
    ::testing::Values(SerialCase{"Opens", ports::TtyAccess::Opens, std::nullopt, true, Ready, {}},
                      SerialCase{"Denied",
                                 ports::TtyAccess::Denied,
                                 std::nullopt,
                                 true,
                                 Refused,
                                 {Cause::NotInGroupDialout, std::nullopt}},
                      SerialCase{"OpenInModemManager",
                                 ports::TtyAccess::Opens,
                                 "ModemManager",
                                 true,
                                 Busy,
                                 {Cause::SerialPortHeld, "ModemManager"}},
                      // The holder is named even where this user may not open the device.
                      SerialCase{"DeniedAndOpenInBrltty",
                                 ports::TtyAccess::Denied,
                                 "brltty",
                                 true,
                                 Busy,
                                 {Cause::SerialPortHeld, "brltty"}},
                      SerialCase{"DeviceGone",
                                 ports::TtyAccess::Missing,
                                 std::nullopt,
                                 true,
                                 Refused,
                                 {Cause::NoSerialDevice, std::nullopt}},
                      SerialCase{"NoDeviceNode",
                                 ports::TtyAccess::Opens,
                                 std::nullopt,
                                 false,
                                 Refused,
                                 {Cause::NoSerialDevice, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialAgreement, APortTakenBetweenTheAssessmentAndTheOpenIsASerialPortBusy) {
    FakeKernel kernel{Opens, "none", Granted};
    // The assessment still finds the tty free and ready, so the busy answer can only come from the
    // open itself. No holder was seen, and the advice must say so by leaving the name empty.
    kernel.ttyTakenMeanwhile = true;
    const ports::KernelPortAccess access = kernel.access();
    const auto port = SerialPort("/dev/ttyUSB0");
    const ReadResult read = Read(port, ports::LinuxPortWays(port, true, access), kernel);
    EXPECT_EQ(read.failed, Busy);
    EXPECT_EQ(read.advice, (ports::PortAdvice{Cause::SerialPortHeld, std::nullopt}));
    EXPECT_FALSE(read.wrote.has_value());
}

TEST(SerialAgreement, ABoardPulledOutBetweenTheAssessmentAndTheOpenSaysSo) {
    FakeKernel kernel{Opens, "none", Granted};
    // The open ends as Unavailable after an assessment that said ready. The read must turn that
    // into a missing device and not into a lack of rights, although both count as refused.
    kernel.ttyGoneMeanwhile = true;
    const ports::KernelPortAccess access = kernel.access();
    const auto port = SerialPort("/dev/ttyUSB0");
    const ReadResult read = Read(port, ports::LinuxPortWays(port, true, access), kernel);
    EXPECT_EQ(read.failed, Refused);
    EXPECT_EQ(read.advice, (ports::PortAdvice{Cause::NoSerialDevice, std::nullopt}));
    EXPECT_EQ(read.error, "Serial port not found");
}

// "Privileged instruction" is the parallel port's: a serial port says what it is.
TEST(SerialAgreement, ASerialPortThisUserMayNotOpenIsAccessDenied) {
    FakeKernel kernel{Opens, "none", Granted};
    kernel.tty = ports::TtyAccess::Denied;
    const ports::KernelPortAccess access = kernel.access();
    const auto port = SerialPort("/dev/ttyUSB0");
    const ReadResult read = Read(port, ports::LinuxPortWays(port, true, access), kernel);
    EXPECT_EQ(read.failed, Refused);
    EXPECT_EQ(read.error, "Serial port access denied");
}

// A holder out of this user's sight (root's ModemManager) is not named, but the services known
// to take such boards that are running are.
TEST(SerialAgreement, AHolderOutOfSightIsBusyWithTheServicesThatRun) {
    FakeKernel kernel{Opens, "none", Granted};
    kernel.ttyTakenMeanwhile = true;
    // ttyHolder stays empty, so these names must not turn up as the holder. They go into the
    // advice's third field, as services that may have the port.
    kernel.lineGrabbers = "ModemManager, brltty";
    const ports::KernelPortAccess access = kernel.access();
    const auto port = SerialPort("/dev/ttyUSB0");
    const ReadResult read = Read(port, ports::LinuxPortWays(port, true, access), kernel);
    EXPECT_EQ(read.failed, Busy);
    EXPECT_EQ(read.advice,
              (ports::PortAdvice{Cause::SerialPortHeld, std::nullopt, "ModemManager, brltty"}));
}

// An FT232R board: its chip's bit-bang first, where the user has its USB device, else its tty,
// with why the faster way was passed over.
const ports::UsbDevice Ft232r{0x0403, 0x6001, 0x0600, 1, 4};

struct BitBangCase {
    const char* name;
    ports::UsbDevice usb;
    ports::TtyAccess usbAccess;
    ports::TtyAccess tty;
    std::optional<std::string> holder;
    PortState state;
    std::optional<PortAccessWay> access;
    ports::PortAdvice advice;
    // Why the faster way was not taken, kept apart from advice because it can come with a ready
    // port: the read works by the tty, yet the user can be told how to get bit-bang.
    std::optional<ports::PortAdvice> passedOver;
};

class BitBangAgreement : public ::testing::TestWithParam<BitBangCase> {};

TEST_P(BitBangAgreement, TheReportAndTheReadTakeTheSameWay) {
    const BitBangCase& c = GetParam();
    FakeKernel kernel{Opens, "none", Granted};
    kernel.usb = c.usbAccess;
    kernel.tty = c.tty;
    kernel.ttyHolder = c.holder;
    const ports::KernelPortAccess access = kernel.access();
    auto port = SerialPort("/dev/ttyUSB0");
    // The driver and the USB device must be in the record before the ways are built, since it is
    // from this record that LinuxPortWays can tell which chip the tty belongs to.
    port.listed->driver = ports::SerialDriver{"ftdi_sio"};
    port.listed->usb = c.usb;
    const auto ways = ports::LinuxPortWays(port, true, access);

    const ports::PortAssessment report = ports::AssessPort(port, ways);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(report.access, c.access);
    EXPECT_EQ(report.advice, c.advice);
    EXPECT_EQ(report.passedOver, c.passedOver);

    const ReadResult read = Read(port, ways, kernel);
    // Compared for every case, ready or not: where no way is expected, access is empty and so must
    // be wrote.
    EXPECT_EQ(read.wrote, c.access);
    if (c.state != Ready) {
        EXPECT_EQ(read.failed, c.state);
        EXPECT_EQ(read.advice, report.advice);
    }
}

// The node's path comes from the bus and the address, each written with three digits: bus 1 and
// address 4 give 001/004.
const ports::PortAdvice NoUsbAccess{Cause::NoBitBangAccess, std::nullopt, "/dev/bus/usb/001/004"};

// A holder of the tty settles it first. Then comes bit-bang, if the chip has it and the USB device
// opens. If the device is denied, the tty's facts decide and the reason is kept in passedOver. If
// its node is missing or the chip is an older one, the tty is used and nothing is told.
INSTANTIATE_TEST_SUITE_P(
    UsbFacts, BitBangAgreement,
    ::testing::Values(
        BitBangCase{"BothOpen",
                    Ft232r,
                    ports::TtyAccess::Opens,
                    ports::TtyAccess::Opens,
                    std::nullopt,
                    Ready,
                    PortAccessWay::BitBang,
                    {},
                    std::nullopt},
        // The udev rule gives the seated user the USB device, not group dialout's tty.
        BitBangCase{"UsbOnly",
                    Ft232r,
                    ports::TtyAccess::Opens,
                    ports::TtyAccess::Denied,
                    std::nullopt,
                    Ready,
                    PortAccessWay::BitBang,
                    {},
                    std::nullopt},
        BitBangCase{"TtyOnly",
                    Ft232r,
                    ports::TtyAccess::Denied,
                    ports::TtyAccess::Opens,
                    std::nullopt,
                    Ready,
                    PortAccessWay::Serial,
                    {},
                    NoUsbAccess},
        // Group dialout is the fix that does not wait for a package; the rule is told beside.
        BitBangCase{"Neither",
                    Ft232r,
                    ports::TtyAccess::Denied,
                    ports::TtyAccess::Denied,
                    std::nullopt,
                    PortState::Refused,
                    std::nullopt,
                    {Cause::NotInGroupDialout, std::nullopt},
                    NoUsbAccess},
        // Taking the board from its driver would pull the tty from under its holder.
        BitBangCase{"TtyHeld",
                    Ft232r,
                    ports::TtyAccess::Opens,
                    ports::TtyAccess::Opens,
                    "minicom",
                    Busy,
                    std::nullopt,
                    {Cause::SerialPortHeld, "minicom"},
                    std::nullopt},
        // No node for USB devices at all: the tty alone, with nothing to tell.
        BitBangCase{"NoUsbNodes",
                    Ft232r,
                    ports::TtyAccess::Missing,
                    ports::TtyAccess::Opens,
                    std::nullopt,
                    Ready,
                    PortAccessWay::Serial,
                    {},
                    std::nullopt},
        // An FT232BM shares the FT232R's product number and has no synchronous bit-bang.
        BitBangCase{"OlderChip",
                    {0x0403, 0x6001, 0x0400, 1, 4},
                    ports::TtyAccess::Opens,
                    ports::TtyAccess::Opens,
                    std::nullopt,
                    Ready,
                    PortAccessWay::Serial,
                    {},
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The console's UART is offered to be refused by name, with its reason, never opened, and has
// no board's entry.
TEST(ConsolePort, IsRefusedAsTheConsoleAndNeverOpened) {
    // Every way would open on this kernel, so the refusal can come only from the record that marks
    // the port as the console.
    FakeKernel kernel{Opens, "none", Granted};
    const ports::KernelPortAccess access = kernel.access();
    ports::ListedPort console{
        "ttyS0", 0, std::nullopt, "/dev/ttyS0", std::nullopt, ports::PortKind::Serial};
    console.driver = ports::SerialDriver{"serial8250"};
    console.driver->uart = true;
    console.console = true;
    const std::vector<ports::OfferedPort> offered = ports::OfferedPorts({console});
    // The two parallel ports $378 and $278 come first and the console third. Another serial port
    // would add two entries, its tty and its board, and make four. The size is asserted because
    // offered[2] is read next.
    ASSERT_EQ(offered.size(), 3u);
    const ports::OfferedPort& port = offered[2];
    EXPECT_EQ(port.name, "ttyS0");
    const auto ways = ports::LinuxPortWays(port, true, access);
    const ports::PortAdvice advice{Cause::ConsolePort, std::nullopt, "ttyS0"};
    const ports::PortAssessment report = ports::AssessPort(port, ways);
    EXPECT_EQ(report.state, PortState::Refused);
    EXPECT_EQ(report.advice, advice);
    const ReadResult read = Read(port, ways, kernel);
    EXPECT_EQ(read.failed, PortState::Refused);
    EXPECT_EQ(read.advice, advice);
    // The text is the one a user without rights gets; it is the advice, with ConsolePort and the
    // port's name, that tells the two apart.
    EXPECT_EQ(read.error, "Serial port access denied");
    EXPECT_EQ(kernel.ttyOpens, 0);
}

// Another USB program's claim is found only at the open, with no tty holder to name: the read is
// busy for that program, not for the services that take serial boards.
TEST(BitBangWay, AUsbDeviceAnotherProgramClaimedIsBusyWithItsOwnAdvice) {
    FakeKernel kernel{Opens, "none", Granted};
    kernel.usbDeviceClaimed = true;
    const ports::KernelPortAccess access = kernel.access();
    auto port = SerialPort("/dev/ttyUSB0");
    port.listed->driver = ports::SerialDriver{"ftdi_sio"};
    port.listed->usb = Ft232r;
    const ReadResult read = Read(port, ports::LinuxPortWays(port, true, access), kernel);
    EXPECT_EQ(read.failed, Busy);
    EXPECT_EQ(read.advice, ports::PortAdvice{Cause::UsbDeviceClaimed});
    // The tty would have opened, but a claimed USB device ends the read. Going on to the tty would
    // work the same board that the other program is using.
    EXPECT_EQ(kernel.ttyWrites, 0);
}

// The kernel's lockdown gives no program direct I/O, whatever its capabilities.
TEST(DirectIo, UnderLockdownTheKernelForbidsIt) {
    test_support::TempDir dir;
    // The brackets mark the mode in force, and the file lists the others beside it. Looking for a
    // mode's bare name would find it in every state, so the brackets have to be read. Both modes
    // tried here forbid direct I/O.
    test_support::WriteFile(dir.file("lockdown"), "none [integrity] confidentiality\n");
    EXPECT_EQ(ports::DirectIoTo(0x378, dir.file("lockdown")), DirectIo::KernelForbids);
    test_support::WriteFile(dir.file("lockdown"), "none integrity [confidentiality]\n");
    EXPECT_EQ(ports::DirectIoTo(0x378, dir.file("lockdown")), DirectIo::KernelForbids);
}

// A board that the kernel's records, laid out as sysfs has them, show as ttyUSB0.
struct BoardChip {
    // The texts are what the sysfs files hold: four hexadecimal digits without 0x for the numbers,
    // and the driver's name as its folder has it. A null interval means that the board has no
    // interrupt endpoint, and plug() then makes no folder for one.
    const char* name;
    const char* vendor;
    const char* product;
    const char* release;
    const char* driver;
    // A CH340 reports the lines on its interrupt endpoint; an FTDI chip is asked.
    const char* interruptInterval;
};

const BoardChip Ft232rBoard{"FT232R", "0403", "6001", "0600", "ftdi_sio", nullptr};
const BoardChip Ch340Board{"CH340", "1a86", "7523", "0254", "ch341-uart", "16ms"};

// The machine's serial ports as the kernel's records in a folder give them, opened through
// Linux's ways on a kernel that lets every way open.
class SwappedBoard : public ::testing::Test {
protected:
    // ttyUSB0 as the chip's board at USB address, in place of whatever was there.
    void plug(const BoardChip& chip, int address) {
        // Without this the last chip's endpoint folder would stay and give its interval to the new
        // one, and the links below could not be made, as a link of that name would exist already.
        pullOut();
        const std::string device = dir.file("devices/1-2");
        // Named as sysfs names an interface: configuration 1, interface 0 of the device at port 2
        // of bus 1. The IDs lie one folder higher, with the device.
        const std::string interface = device + "/1-2:1.0";
        std::filesystem::create_directories(interface + "/ttyUSB0");
        for (const auto& [file, text] :
             {std::pair<std::string, std::string>{"idVendor", chip.vendor},
              {"idProduct", chip.product},
              {"bcdDevice", chip.release},
              {"busnum", "1"},
              {"devnum", std::to_string(address)}}) {
            test_support::WriteFile(device + "/" + file, text + "\n");
        }
        if (chip.interruptInterval != nullptr) {
            // 81 is the endpoint's address in hexadecimal: endpoint 1, with the top bit set for
            // IN.
            std::filesystem::create_directories(interface + "/ep_81");
            test_support::WriteFile(interface + "/ep_81/type", "Interrupt\n");
            test_support::WriteFile(interface + "/ep_81/direction", "in\n");
            test_support::WriteFile(interface + "/ep_81/interval",
                                    std::string(chip.interruptInterval) + "\n");
        }
        std::filesystem::create_directories(dir.file("drivers/") + chip.driver);
        // The driver is known by the folder that this link leads to, so the folder's name is what
        // a record's driver is compared with later.
        std::filesystem::create_directory_symlink(dir.file("drivers/") + chip.driver,
                                                  interface + "/ttyUSB0/driver");
        std::filesystem::create_directories(dir.file("sys/ttyUSB0"));
        // This link is the way from the tty's name to its USB interface, and from there up to the
        // device that has the IDs.
        std::filesystem::create_directory_symlink(interface + "/ttyUSB0",
                                                  dir.file("sys/ttyUSB0/device"));
        std::filesystem::create_directories(dir.file("dev"));
        test_support::WriteFile(dir.file("dev/ttyUSB0"), "");
    }
    // Also called when nothing is plugged in: remove_all takes a folder that is not there for
    // nothing to do. Links are removed themselves and not followed.
    void pullOut() {
        for (const char* folder : {"sys", "devices", "drivers", "dev"}) {
            std::filesystem::remove_all(dir.file(folder));
        }
    }

    // The machine's two questions, which ports there are and which ways lead to one. The folders
    // are read anew at each listing, so a board plugged in or pulled out meanwhile shows at the
    // next one. Both functions hold this fixture by pointer.
    ports::PortSystem system() {
        return {[this] { return ports::ListSerialPorts(dir.file("sys"), dir.file("dev")); },
                [this](const ports::OfferedPort& port, const std::vector<ports::ListedPort>&) {
                    // Kept as it was handed over, so that a test can see which records the open
                    // went by and that the ways were asked for at all.
                    waysFor.push_back(port);
                    return ports::LinuxPortWays(port, false, access);
                }};
    }

    static std::uint16_t numberOf(const ports::MachinePorts& machine, const std::string& name) {
        const ports::OfferedPort* port = ports::OfferedPortNamed(machine.offered(), name);
        // EXPECT and not ASSERT, which GoogleTest allows only in functions that return nothing.
        // The null is therefore handled once more below, and the test goes on with 0 after the
        // failure is noted.
        EXPECT_NE(port, nullptr) << name << " is not offered";
        return port == nullptr ? 0 : port->base;
    }

    test_support::TempDir dir;
    FakeKernel kernel;
    // Must be declared after kernel, whose address its functions hold and whose access() makes it:
    // members are initialized in the order of their declaration.
    const ports::KernelPortAccess access = kernel.access();
    // The ports whose ways were asked for, with the records they were given.
    std::vector<ports::OfferedPort> waysFor;
};

struct SwapCase {
    const char* name;
    BoardChip listed;
    BoardChip plugged;
};

class BoardSwappedAfterTheListing : public SwappedBoard,
                                    public ::testing::WithParamInterface<SwapCase> {};

// The read goes by the board there at the open: its driver's wait and its chip's ways, and its
// USB device where the ways go to it.
TEST_P(BoardSwappedAfterTheListing, IsReadWithThePluggedBoardsRecords) {
    const SwapCase& c = GetParam();
    // The addresses differ, 5 and then 6, because in the third case both boards have the same chip
    // and nothing else would show whose records were used.
    plug(c.listed, 5);
    // Lists the ports now, with the first board there. The number taken from this list must still
    // lead to ttyUSB0 after the swap.
    const ports::MachinePorts machine(system());
    const std::uint16_t ttyUSB0 = numberOf(machine, "ttyUSB0");
    plug(c.plugged, 6);

    const std::unique_ptr<reader::PortIo> port = machine.Open(ttyUSB0);
    // The ways are asked for once, at the open and not at the listing. The assertion also guards
    // waysFor[0], which is read next.
    ASSERT_EQ(waysFor.size(), 1u);
    const ports::ListedPort& records = *waysFor[0].listed;
    EXPECT_EQ(waysFor[0].base, ttyUSB0);
    EXPECT_EQ(records.driver->name, c.plugged.driver);
    EXPECT_EQ(records.usb->address, 6);
    const bool ch340 = c.plugged.interruptInterval != nullptr;
    // Two and a half of its 16 ms intervals after each change of the lines; none for FTDI's.
    EXPECT_EQ(dynamic_cast<ports::SettlingPort*>(port.get()) != nullptr, ch340);
    // PortSettle answers for both kinds of board: 2.5 times 16 ms is 40000 microseconds, and an
    // FTDI board gets a settle with a wait of zero, not an empty one.
    EXPECT_EQ(ports::PortSettle(waysFor[0])->wait,
              ch340 ? std::chrono::microseconds(40000) : std::chrono::microseconds(0));
    port->WritePort(ttyUSB0, 0);
    // The FT232R's own chip clocks the card; a CH340 has only its modem lines.
    EXPECT_EQ(kernel.bitBangWrites, ch340 ? 0 : 1);
    EXPECT_EQ(kernel.ttyWrites, ch340 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardSwappedAfterTheListing,
                         ::testing::Values(SwapCase{"Ft232rForCh340", Ft232rBoard, Ch340Board},
                                           SwapCase{"Ch340ForFt232r", Ch340Board, Ft232rBoard},
                                           SwapCase{"Ft232rForAnother", Ft232rBoard, Ft232rBoard}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwappedBoard, ABoardPulledOutAfterTheListingIsNotPluggedInAndNothingIsOpened) {
    plug(Ch340Board, 5);
    const ports::MachinePorts machine(system());
    const std::uint16_t board = numberOf(machine, "ttyUSB0 (board)");
    pullOut();
    // The refusal may come from the open or from the first write, so both are in the try. If
    // neither throws, the line after them reports it.
    try {
        machine.Open(board)->WritePort(board, 0);
        ADD_FAILURE() << "a board that is not there was written";
    } catch (const ports::SerialPortRefused& refused) {
        EXPECT_STREQ(refused.what(), "Serial port not found");
        // The port was gone from the list made at the open, hence NoSuchSerialPort with its name.
        // A tty that is still listed but fails to open gives NoSerialDevice instead, though the
        // text of the error is the same.
        EXPECT_EQ(refused.advice(),
                  (ports::PortAdvice{Cause::NoSuchSerialPort, std::nullopt, "ttyUSB0"}));
    }
    // The open must stop at the list: no ways are asked for a port that is no longer in it.
    EXPECT_TRUE(waysFor.empty());
    EXPECT_EQ(kernel.ttyOpens + kernel.boardWrites, 0);
}

TEST_F(SwappedBoard, ABoardPluggedInAfterTheListingIsOfferedOnceListedAgain) {
    // Both machines list the ports while no board is there. This one is never listed again and is
    // asked once more at the end.
    const ports::MachinePorts before(system());
    ports::MachinePorts machine(system());
    EXPECT_EQ(ports::OfferedPortNamed(machine.offered(), "ttyUSB0"), nullptr);
    plug(Ch340Board, 7);
    machine.Relist();
    // One tty gives two entries, the plain serial port with its device path and the board, after
    // the two parallel ports that are offered with or without a kernel record.
    EXPECT_EQ(ports::OfferedPortList(machine.offered()), "$378 (lpt1), $278 (lpt2), ttyUSB0 (" +
                                                             dir.file("dev/ttyUSB0") +
                                                             "), ttyUSB0 (board)");
    // The number is looked up after the new listing, as the machine had no entry for the board
    // before it.
    const std::uint16_t board = numberOf(machine, "ttyUSB0 (board)");
    machine.Open(board)->WritePort(board, 0);
    EXPECT_EQ(kernel.boardWrites, 1);
    // A machine listed before knows nothing of it.
    EXPECT_EQ(ports::OfferedPortNamed(before.offered(), "ttyUSB0 (board)"), nullptr);
}

} // namespace
