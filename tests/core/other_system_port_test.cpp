// The port on a system with no port access of ours. This program is linked with that system's
// port file in place of the one of the system it runs on.
#include "ports/machine_ports.h"
#include "ports/port_error.h"
#include "reader/read_cycle.h"

#include "support/no_wait.h"

#include <gtest/gtest.h>

namespace {

class OtherSystemPort : public ::testing::TestWithParam<std::uint16_t> {};

// The refusal has to come at the first access, not at opening: Open returns a port, and ReadPort
// on it throws.
TEST_P(OtherSystemPort, RefusesTheReadAndLeavesTheImage) {
    const std::uint16_t base = GetParam();
    const ports::MachinePorts machine(ports::ThisSystem());
    const auto port = machine.Open(base);
    // base + 1 is the status register, 0x379 for a base of 0x378.
    EXPECT_THROW(port->ReadPort(base + 1), ports::PrivilegedInstruction);

    card::CardImage image;
    // Marks the image with 0x5A and its hex text 5A, so a read that cleared or overwrote byte 1
    // before failing would show in the last two checks.
    image.CardBytes[1] = 0x5A;
    image.StoreLoadedByte(1);
    test_support::NoWait noWait;
    EXPECT_THROW(reader::ReadCard(*port, noWait, base, reader::DefaultDelayCount, image),
                 ports::PrivilegedInstruction);
    EXPECT_EQ(image.CardBytes[1], 0x5A);
    EXPECT_EQ(image.CardHexText[1], "5A");
}

TEST(OtherSystemPorts, OffersTheClassicTwoRefusedWithAdvice) {
    const auto assessments = ports::MachinePorts(ports::ThisSystem()).AssessAll();
    ASSERT_EQ(assessments.size(), 2u);
    EXPECT_EQ(assessments[0].port.name, "$378");
    EXPECT_EQ(assessments[1].port.name, "$278");
    for (const auto& assessment : assessments) {
        EXPECT_EQ(assessment.state, ports::PortState::Refused);
        // A refused port names no access way, so the optional stays empty.
        EXPECT_FALSE(assessment.access.has_value());
        EXPECT_EQ(assessment.advice.cause, ports::Cause::NoPortAtAddress);
    }
}

INSTANTIATE_TEST_SUITE_P(OfferedPorts, OtherSystemPort,
                         ::testing::Values(ports::Lpt1Base, ports::Lpt2Base), [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so a port name
                             // such as "$378" cannot serve as one.
                             return info.param == ports::Lpt1Base ? "Lpt1" : "Lpt2";
                         });

} // namespace
