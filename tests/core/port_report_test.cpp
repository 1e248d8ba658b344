// What a read of each port would do, and the advice for each cause.
#include "reader/port_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using reader::AccessFacts;
using reader::DeviceAccess;
using reader::PortState;

// Builds the port at 0xD010. The holder is used only when the port is listed; "none" stands for a
// port that nobody holds, while nullopt means that there is no record of a holder.
reader::OfferedPort Port(bool listed, std::optional<std::string> holder = std::string("none")) {
    reader::OfferedPort port{0xD010, "$D010", std::nullopt};
    if (listed) {
        port.listed = reader::ListedPort{"parport0", 0xD010, std::nullopt, "/dev/parport0", holder};
    }
    return port;
}

// One row of the table: listing, holder and access facts go in; state, state text and advice are
// what AssessPort and StateText must give back.
struct AssessCase {
    const char* name;
    bool listed;
    std::optional<std::string> holder;
    AccessFacts facts;
    PortState state;
    const char* stateText;
    const char* advice; // a part of it; "" for none
};

class Assessment : public ::testing::TestWithParam<AssessCase> {};

TEST_P(Assessment, GivesTheStateAndOneAdvice) {
    const AssessCase& c = GetParam();
    const reader::PortReport report = reader::AssessPort(Port(c.listed, c.holder), c.facts);
    EXPECT_EQ(report.state, c.state);
    EXPECT_EQ(reader::StateText(report), c.stateText);
    // An empty string is found in every string, so the substring search below would accept
    // whatever advice came back. A row without advice therefore needs the exact comparison.
    if (std::string(c.advice).empty()) {
        EXPECT_EQ(report.advice, "");
    } else {
        EXPECT_NE(report.advice.find(c.advice), std::string::npos) << report.advice;
    }
    // A way to reach the port is present exactly when the state is Ready, so code that uses access
    // must check one or the other first.
    EXPECT_EQ(report.access.has_value(), c.state == PortState::Ready);
}

// The rows fix which cause wins. A named holder gives Busy although the device opens, and even
// where direct I/O is possible. Without one, a device that opens comes before direct I/O, and
// direct I/O serves a listed port whose device is missing as well as an unlisted port. The
// remaining rows are Refused, and their advice depends on the cause: Denied leads to the group,
// Missing on a listed port to the ppdev module, and None on a listed port to InpOut32.
INSTANTIATE_TEST_SUITE_P(
    Causes, Assessment,
    ::testing::Values(AssessCase{"Ppdev",
                                 true,
                                 "none",
                                 {DeviceAccess::Opens, false},
                                 PortState::Ready,
                                 "ready (ppdev)",
                                 ""},
                      AssessCase{"PpdevWithoutARecordOfTheHolder",
                                 true,
                                 std::nullopt,
                                 {DeviceAccess::Opens, false},
                                 PortState::Ready,
                                 "ready (ppdev)",
                                 ""},
                      AssessCase{"DeviceBeforeDirectIo",
                                 true,
                                 "none",
                                 {DeviceAccess::Opens, true},
                                 PortState::Ready,
                                 "ready (ppdev)",
                                 ""},
                      AssessCase{"DirectIoWithoutPpdev",
                                 true,
                                 "none",
                                 {DeviceAccess::Missing, true},
                                 PortState::Ready,
                                 "ready (direct I/O)",
                                 ""},
                      AssessCase{"DirectIoOnAnUnlistedPort",
                                 false,
                                 std::nullopt,
                                 {DeviceAccess::None, true},
                                 PortState::Ready,
                                 "ready (direct I/O)",
                                 ""},
                      AssessCase{"HeldByThePrinterDriver",
                                 true,
                                 "lp",
                                 {DeviceAccess::Opens, false},
                                 PortState::Busy,
                                 "busy: held by lp",
                                 "sudo rmmod lp"},
                      // Direct I/O would go around the holder: a read reports it busy instead.
                      AssessCase{"HeldByAnotherProgram",
                                 true,
                                 "ppdev0",
                                 {DeviceAccess::Opens, true},
                                 PortState::Busy,
                                 "busy: held by ppdev0",
                                 "the kernel records it as ppdev0"},
                      AssessCase{"OutsideGroupLp",
                                 true,
                                 "none",
                                 {DeviceAccess::Denied, false},
                                 PortState::Refused,
                                 "refused",
                                 "sudo usermod -aG lp $USER"},
                      AssessCase{"NoDeviceNodes",
                                 true,
                                 "none",
                                 {DeviceAccess::Missing, false},
                                 PortState::Refused,
                                 "refused",
                                 "sudo modprobe ppdev"},
                      AssessCase{"NoPortListed",
                                 false,
                                 std::nullopt,
                                 {DeviceAccess::Missing, false},
                                 PortState::Refused,
                                 "refused",
                                 "no parallel port at this address"},
                      AssessCase{"ListedWithoutDeviceOrDriver",
                                 true,
                                 std::nullopt,
                                 {DeviceAccess::None, false},
                                 PortState::Refused,
                                 "refused",
                                 "InpOut32"}),
    [](const auto& info) { return std::string(info.param.name); });

// The NoPortListed row has the device Missing; here it is None, and the advice for an unlisted
// port must still name the command that lists the ports.
TEST(Assessment, TheUnlistedAdvicePointsToThePortList) {
    const auto report = reader::AssessPort(Port(false), {DeviceAccess::None, false});
    EXPECT_NE(report.advice.find("orva-card ports"), std::string::npos) << report.advice;
}

// A machine with the port at 0xD010 held by lp, and the classic two refused.
reader::PortSystem HeldByLp() {
    // The two functions are the whole system as the code under test sees it: the first lists the
    // ports, the second tells how one port can be reached. No real device is touched.
    return {[] {
                return std::vector<reader::ListedPort>{
                    {"parport0", 0xD010, std::nullopt, "/dev/parport0", "lp"}};
            },
            [](const reader::OfferedPort& port) {
                // The listing decides the access. 0xD010 is listed and opens, so its holder lp
                // alone makes it Busy; 0x378 is unlisted, has neither device nor direct I/O, and
                // comes out Refused.
                return AccessFacts{port.listed ? DeviceAccess::Opens : DeviceAccess::None, false};
            }};
}

TEST(AdviceAfterFailure, IsThePortsOwnWhenItsReportTellsTheSameFailure) {
    // The port is looked up again after the failure, and its state now is compared with the state
    // the failed read met. Here they agree for both ports, Busy for 0xD010 and Refused for 0x378,
    // so the specific advice holds.
    const auto ports = HeldByLp();
    EXPECT_NE(reader::AdviceAfterFailure(ports, 0xD010, PortState::Busy).find("sudo rmmod lp"),
              std::string::npos);
    EXPECT_NE(reader::AdviceAfterFailure(ports, 0x378, PortState::Refused)
                  .find("no parallel port at this address"),
              std::string::npos);
}

// The holder may have let go, or the system refused what the records allow: a pointer, not a
// cause that is no longer true.
TEST(AdviceAfterFailure, IsGeneralWhenTheReportNowTellsAnother) {
    const auto ports = HeldByLp();
    const std::string busy = reader::AdviceAfterFailure(ports, 0x378, PortState::Busy);
    const std::string refused = reader::AdviceAfterFailure(ports, 0xD010, PortState::Refused);
    // Needed beside the next check, which an empty advice would pass as well.
    EXPECT_NE(busy, "");
    EXPECT_EQ(busy.find("no parallel port"), std::string::npos) << busy;
    EXPECT_NE(refused.find("orva-card ports"), std::string::npos) << refused;
    // The report for 0xD010 still names lp as the holder, but that does not explain a refusal, so
    // its rmmod advice must not leak into the general text.
    EXPECT_EQ(refused.find("rmmod"), std::string::npos) << refused;
}

} // namespace
