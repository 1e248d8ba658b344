// The one rule of the ways to a port, the read that follows it, and the machine's ports.
#include "ports/machine_ports.h"
#include "ports/port_assessment.h"
#include "ports/port_error.h"

// The port layer's inside.
#include "port_opening.h"

#include "support/counting_port.h"
#include "support/error_text.h"
#include "support/instant_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ports::Cause;
using ports::OpenOutcome;
using ports::PortAccessWay;
using ports::PortState;

// A way whose answers a test sets, and which counts what is asked of it.
struct FakeWay {
    PortAccessWay access = PortAccessWay::Direct;
    // Must hold at least one answer: with none, size() - 1 would wrap around and the index would
    // run off the vector.
    std::vector<ports::WayAnswer> answers{{PortState::Ready, {}}}; // the last one repeats
    // What the claim finds, set apart from the answers above, so a way can say it is ready and
    // still turn out busy when opened.
    OpenOutcome openOutcome = OpenOutcome::Opened;
    // The advice for a claim that finds the port taken; it is separate from the advice inside an
    // answer.
    ports::PortAdvice taken{Cause::HeldByAnotherProgram};
    int assessed = 0;
    int opened = 0;
    // The ports this way hands out count their writes here, so the FakeWay has to outlive them.
    int writes = 0;

    // The three callbacks hold this object's address, so it must neither move nor end while a
    // PortWay made from it is in use. PortWays made by several calls share the counters and the
    // place in the answers: an assess() before an open() uses up one answer.
    ports::PortWay way() {
        return {access,
                [this] {
                    // The index is the number of earlier calls, held at the last answer. With two
                    // busy answers and a ready one, calls 0 and 1 give busy, and call 2 and later
                    // ones give ready.
                    const auto k =
                        std::min(static_cast<std::size_t>(assessed++), answers.size() - 1);
                    return answers[k];
                },
                [this](std::chrono::milliseconds) {
                    ++opened;
                    ports::Opening opening{openOutcome, nullptr};
                    // A failed opening also carries a port, which lets a test see that this very
                    // port is handed on. Every other outcome leaves the pointer null.
                    if (openOutcome == OpenOutcome::Opened || openOutcome == OpenOutcome::Failed) {
                        opening.port = std::make_unique<test_support::CountingPort>(writes);
                    }
                    return opening;
                },
                [this] { return taken; }};
    }
};

const ports::WayAnswer Ready{PortState::Ready, {}};
const ports::WayAnswer HeldByLp{PortState::Busy, {Cause::HeldByPrinterDriver, "lp"}};
// This refusal and the next differ only in their cause, so a test can tell which way's reason was
// reported.
const ports::WayAnswer NotInGroup{PortState::Refused, {Cause::NotInGroupLp, std::nullopt}};
const ports::WayAnswer NoCapability{PortState::Refused, {Cause::NoRawIoCapability, std::nullopt}};

const ports::OfferedPort Lpt1{0x378, "$378", std::nullopt};

class Ways : public ::testing::Test {
protected:
    // The order is the order of preference: the rule asks the first way before the second.
    std::vector<ports::PortWay> ways() { return {first.way(), second.way()}; }
    ports::PortAssessment assess() { return ports::AssessPort(Lpt1, ways()); }
    // Waiting for a busy port runs on the fixture's clock, so passed() shows how long the opening
    // waited.
    std::unique_ptr<reader::PortIo> open() { return ports::OpenByWays(Lpt1, ways(), clock); }

    FakeWay first{PortAccessWay::Ppdev};
    FakeWay second{PortAccessWay::Direct};
    test_support::InstantClock clock;
};

TEST_F(Ways, TheFirstReadyWayIsTakenAndTheLaterOnesAreNotAsked) {
    const auto assessment = assess();
    EXPECT_EQ(assessment.state, PortState::Ready);
    EXPECT_EQ(assessment.access, PortAccessWay::Ppdev);
    EXPECT_EQ(ports::StateText(assessment), "ready (ppdev)");
    EXPECT_EQ(assessment.advice, ports::PortAdvice{});
    // A ready first way ends the search, so the second is not even assessed.
    EXPECT_EQ(second.assessed, 0);

    open()->WritePort(0x378, 0);
    EXPECT_EQ(first.writes, 1);
    EXPECT_EQ(second.opened, 0);
}

TEST_F(Ways, ARefusedWayGivesWayToTheNext) {
    first.answers = {NotInGroup};
    const auto assessment = assess();
    EXPECT_EQ(assessment.access, PortAccessWay::Direct);
    EXPECT_EQ(ports::StateText(assessment), "ready (direct I/O)");
    // Once a later way is ready, the first way's reason for refusing is dropped and the user gets
    // no advice.
    EXPECT_EQ(assessment.advice, ports::PortAdvice{});
    open()->WritePort(0x378, 0);
    EXPECT_EQ(first.opened, 0);
    EXPECT_EQ(second.writes, 1);
}

// The later way would go around the holder.
TEST_F(Ways, ABusyWayForbidsEveryLaterWay) {
    first.answers = {HeldByLp};
    const auto assessment = assess();
    EXPECT_EQ(assessment.state, PortState::Busy);
    EXPECT_EQ(assessment.advice, (ports::PortAdvice{Cause::HeldByPrinterDriver, "lp"}));
    EXPECT_EQ(ports::StateText(assessment), "busy: held by lp");
    EXPECT_EQ(second.assessed, 0);

    // Opening a busy port still gives a port object. The error comes when that port is first used,
    // and it carries the same advice as the assessment.
    const auto port = open();
    try {
        port->WritePort(0x378, 0);
        ADD_FAILURE() << "the busy port was written";
    } catch (const ports::PortBusy& busy) {
        EXPECT_EQ(busy.advice(), assessment.advice);
    }
    EXPECT_EQ(first.opened + second.opened, 0);
    // The opening asks the busy way again while it waits, yet never turns to the second way.
    EXPECT_EQ(second.assessed, 0);
}

TEST_F(Ways, EveryWayRefusedIsRefusedForTheFirstWaysReason) {
    first.answers = {NotInGroup};
    second.answers = {NoCapability};
    const auto assessment = assess();
    EXPECT_EQ(assessment.state, PortState::Refused);
    EXPECT_EQ(ports::StateText(assessment), "refused");
    // Both ways refuse, with different causes. The first way's is the one reported, here and in
    // the exception below.
    EXPECT_EQ(assessment.advice.cause, Cause::NotInGroupLp);

    const auto port = open();
    try {
        port->ReadPort(0x379);
        ADD_FAILURE() << "the refused port was read";
    } catch (const ports::PrivilegedInstruction& refused) {
        EXPECT_EQ(refused.advice().cause, Cause::NotInGroupLp);
    }
    EXPECT_EQ(first.opened + second.opened, 0);
}

// A printer job that ends within the limit leaves the port to the read.
TEST_F(Ways, TheReadWaitsForABriefHolder) {
    // Busy twice, then ready: the opening asks, waits, asks, waits and takes the port on the third
    // answer. No assess() comes first, since it would use up one of the busy answers.
    first.answers = {HeldByLp, HeldByLp, Ready};
    open()->WritePort(0x378, 0);
    EXPECT_EQ(first.writes, 1);
    EXPECT_EQ(second.assessed, 0);
    EXPECT_GT(clock.passed(), std::chrono::milliseconds(0));
    EXPECT_LT(clock.passed(), ports::BusyPortLimit);
}

TEST_F(Ways, AHolderThatStaysIsReportedAtTheLimit) {
    first.answers = {HeldByLp};
    const auto port = open();
    // The whole wait happens inside the opening and ends exactly at the limit; the write below
    // then fails with no further wait.
    EXPECT_EQ(clock.passed(), ports::BusyPortLimit);
    EXPECT_EQ(test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); }), "Parallel port busy");
}

// The records named no holder, but the claim found one: busy, with the general advice.
TEST_F(Ways, AClaimThatFindsAHolderItselfIsBusy) {
    // The way's answer stays at ready, so the opening gets as far as the claim, and only there
    // learns that the port is taken.
    first.openOutcome = OpenOutcome::Busy;
    const auto port = open();
    try {
        port->WritePort(0x378, 0);
        ADD_FAILURE() << "the busy port was written";
    } catch (const ports::PortBusy& busy) {
        // The advice comes from the way's taken callback, whose default here names the cause but
        // no holder.
        EXPECT_EQ(busy.advice(), (ports::PortAdvice{Cause::HeldByAnotherProgram, std::nullopt}));
    }
    EXPECT_EQ(second.opened, 0);
}

// A serial port's way knows its own advice for a port that another program opened meanwhile.
TEST_F(Ways, AClaimThatFindsAHolderItselfGivesItsWaysCause) {
    first.openOutcome = OpenOutcome::Busy;
    first.taken = {Cause::SerialPortHeld};
    try {
        open()->WritePort(0x378, 0);
        ADD_FAILURE() << "the busy port was written";
    } catch (const ports::PortBusy& busy) {
        // The exception's text follows the cause: SerialPortHeld gives this one, while
        // HeldByPrinterDriver gives "Parallel port busy".
        EXPECT_STREQ(busy.what(), "Serial port busy");
        EXPECT_EQ(busy.advice(), (ports::PortAdvice{Cause::SerialPortHeld, std::nullopt}));
    }
}

// A claim that failed for a reason of its own is the user's to see, not a reason to go around
// the driver.
TEST_F(Ways, AFailedOpeningIsNotFollowedByTheNextWay) {
    first.openOutcome = OpenOutcome::Failed;
    open()->WritePort(0x378, 0);
    EXPECT_EQ(first.opened, 1);
    // The write lands on the port that came with the failed opening, so that port was passed on
    // and not replaced.
    EXPECT_EQ(first.writes, 1);
    EXPECT_EQ(second.opened + second.assessed, 0);
}

// A machine with a port at 0xD010 and a way to every port it offers.
class Machine : public ::testing::Test {
protected:
    // The first callback lists the machine's ports, the second gives the ways to one offered port.
    // Both record their calls in the fixture, which therefore has to outlive the MachinePorts made
    // from it.
    ports::PortSystem system() {
        return {[this] {
                    ++listings;
                    return std::vector<ports::ListedPort>{
                        {"parport0", 0xD010, std::nullopt, "/dev/parport0", "none"}};
                },
                [this](const ports::OfferedPort& port, const std::vector<ports::ListedPort>&) {
                    waysAskedFor.push_back(port.base);
                    return std::vector<ports::PortWay>{way.way()};
                }};
    }

    int listings = 0;
    std::vector<std::uint16_t> waysAskedFor;
    FakeWay way;
};

TEST_F(Machine, ListsItsPortsOnceForEverythingAskedOfIt) {
    const ports::MachinePorts machine(system());
    // The classic two come first although the system lists only 0xD010, which is added after them.
    EXPECT_EQ(machine.offeredBases(), (std::vector<std::uint16_t>{0x378, 0x278, 0xD010}));
    machine.AssessAll();
    machine.Open(0xD010)->WritePort(0xD010, 0);
    machine.Opener()(0x378)->WritePort(0x378, 0);
    EXPECT_EQ(listings, 1);
    // AssessAll asks for the ways to all three ports in the offered order; Open and the opener
    // then ask only for their own port, 0xD010 and 0x378. The ways are fetched anew each time, but
    // the list of ports is not.
    EXPECT_EQ(waysAskedFor, (std::vector<std::uint16_t>{0x378, 0x278, 0xD010, 0xD010, 0x378}));
    EXPECT_EQ(way.writes, 2);
}

// Machine already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnofferedBase : public Machine, public ::testing::WithParamInterface<int> {};

// Only offered ports are ever opened: address 0, before activation, is the DMA controller.
TEST_P(UnofferedBase, IsRefusedBeforeAnyWayIsAsked) {
    const auto base = static_cast<std::uint16_t>(GetParam());
    const ports::MachinePorts machine(system());
    const auto port = machine.Open(base);
    try {
        port->WritePort(base, 0);
        ADD_FAILURE() << "an address the machine does not offer was written";
    } catch (const ports::PrivilegedInstruction& refused) {
        EXPECT_EQ(refused.advice().cause, Cause::NoPortAtAddress);
    }
    // The address is checked before the ways are fetched, so the ready way cannot be reached by a
    // wrong base.
    EXPECT_TRUE(waysAskedFor.empty());
    EXPECT_EQ(way.assessed + way.opened + way.writes, 0);
}

// Only an exact base counts: 0x379 and 0xD011 lie one above an offered base, 0x277 one below, and
// 0xD014 four above. 0x3BC is a usual printer port address, but this machine does not list it. The
// names show the number in decimal, so 0x379 runs as Address889.
INSTANTIATE_TEST_SUITE_P(Addresses, UnofferedBase,
                         ::testing::Values(0, 0x3BC, 0x379, 0x277, 0xD014, 0xD011),
                         [](const auto& info) { return "Address" + std::to_string(info.param); });

TEST(NoListedPorts, OffersTheClassicTwoRefused) {
    const ports::MachinePorts machine(ports::NoListedPorts());
    const auto assessments = machine.AssessAll();
    ASSERT_EQ(assessments.size(), 2u);
    EXPECT_EQ(assessments[0].port.name, "$378");
    EXPECT_EQ(assessments[1].port.name, "$278");
    for (const auto& assessment : assessments) {
        EXPECT_EQ(assessment.state, PortState::Refused);
        const auto base = assessment.port.base;
        // A port without any way opens like the others and refuses when it is written, with the
        // text of a refused access.
        EXPECT_EQ(test_support::ErrorTextOf([&] { machine.Open(base)->WritePort(base, 0); }),
                  "Privileged instruction");
    }
}

} // namespace
