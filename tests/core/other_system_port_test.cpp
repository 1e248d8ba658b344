// The port on a system with no port access of ours. This program is linked with that system's
// port file in place of the one of the system it runs on.
#include "reader/port_report.h"
#include "reader/privileged_instruction.h"
#include "reader/read_cycle.h"
#include "reader/system_port.h"

#include "support/no_wait.h"

#include <gtest/gtest.h>

namespace {

class OtherSystemPort : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(OtherSystemPort, RefusesTheReadAndLeavesTheImage) {
    const std::uint16_t base = GetParam();
    const auto port = reader::OpenSystemPort(base);
    EXPECT_THROW(port->ReadPort(base + 1), reader::PrivilegedInstruction);

    card::CardImage image;
    image.CardBytes[1] = 0x5A;
    image.StoreLoadedByte(1);
    test_support::NoWait noWait;
    EXPECT_THROW(reader::ReadCard(*port, noWait, base, reader::DefaultDelayCount, image),
                 reader::PrivilegedInstruction);
    EXPECT_EQ(image.CardBytes[1], 0x5A);
    EXPECT_EQ(image.CardHexText[1], "5A");
}

TEST(OtherSystemPorts, OffersTheClassicTwoRefusedWithAdvice) {
    const auto reports = reader::ReportPorts(reader::SystemPorts());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].port.name, "$378");
    EXPECT_EQ(reports[1].port.name, "$278");
    for (const auto& report : reports) {
        EXPECT_EQ(report.state, reader::PortState::Refused);
        EXPECT_FALSE(report.access.has_value());
        EXPECT_NE(report.advice.find("no parallel port at this address"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(OfferedPorts, OtherSystemPort,
                         ::testing::Values(reader::Lpt1Base, reader::Lpt2Base),
                         [](const auto& info) {
                             return info.param == reader::Lpt1Base ? "Lpt1" : "Lpt2";
                         });

} // namespace
