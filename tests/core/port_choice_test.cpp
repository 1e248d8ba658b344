/*
 * Checks how a way to the port is picked and how an address is screened before anything opens it.
 * OpenFirstAvailable asks a list of factories in turn until one returns a port; when none does,
 * the caller still gets a port, one that throws on the write. OpenOfferedPort runs its factory
 * just for an address in the offered list. Counters captured by the lambdas show which factories
 * ran.
 */
#include "reader/offered_ports.h"
#include "reader/privileged_instruction.h"
#include "reader/system_port.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FixedPort : public reader::PortIo {
public:
    void WritePort(std::uint16_t, std::uint16_t) override {}
    std::uint16_t ReadPort(std::uint16_t) override { return 0x1234; }
};

TEST(PortChoice, TakesTheFirstWayThatWorks) {
    int asked = 0;
    const auto port = reader::OpenFirstAvailable({
        [&]() -> std::unique_ptr<reader::PortIo> {
            ++asked;
            return nullptr;
        },
        [&]() -> std::unique_ptr<reader::PortIo> {
            ++asked;
            return std::make_unique<FixedPort>();
        },
        [&]() -> std::unique_ptr<reader::PortIo> {
            ++asked;
            return nullptr;
        },
    });
    // The second factory delivers, so the third is not asked; 3 would mean the search goes on
    // after a success.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(port->ReadPort(0x379), 0x1234);
}

TEST(PortChoice, NoWayLeftRefusesAtTheFirstWrite) {
    const auto port =
        reader::OpenFirstAvailable({[] { return std::unique_ptr<reader::PortIo>(); }});
    // The port is non-null although its one factory returned null: the refusal comes from the
    // write, not from the choice.
    EXPECT_THROW(port->WritePort(0x378, 0), reader::PrivilegedInstruction);
    EXPECT_EQ(test_support::ErrorTextOf([&] { port->WritePort(0x378, 0); }),
              "Privileged instruction");
}

// The classic two and an add-in card the system listed.
const std::vector<std::uint16_t> Offered = {0x378, 0x278, 0xD010};

class UnofferedPortBase : public ::testing::TestWithParam<int> {};

// Only offered ports are ever opened: address 0, before activation, is the DMA controller.
TEST_P(UnofferedPortBase, IsRefusedBeforeAnythingOpensIt) {
    const auto portBase = static_cast<std::uint16_t>(GetParam());
    int opened = 0;
    const auto port = reader::OpenOfferedPort(portBase, Offered, [&](std::uint16_t) {
        ++opened;
        return std::make_unique<FixedPort>();
    });
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(test_support::ErrorTextOf([&] { port->WritePort(portBase, 0); }),
              "Privileged instruction");
}

// 0x379 and 0xD011 lie one above an offered base and 0x277 one below, so the match has to be
// exact, not a range.
INSTANTIATE_TEST_SUITE_P(Addresses, UnofferedPortBase,
                         ::testing::Values(0, 0x3BC, 0x379, 0x277, 0xD014, 0xD011),
                         [](const auto& info) { return "Address" + std::to_string(info.param); });

TEST(OfferedPortBase, EveryOfferedPortReachesTheSystemsOwnWays) {
    std::vector<std::uint16_t> opened;
    for (const std::uint16_t base : Offered) {
        const auto port = reader::OpenOfferedPort(base, Offered, [&](std::uint16_t asked) {
            opened.push_back(asked);
            return std::make_unique<FixedPort>();
        });
        EXPECT_EQ(port->ReadPort(base + 1), 0x1234);
    }
    // Vector equality covers order and count too: one opening for each base, with the base passed
    // on unchanged.
    EXPECT_EQ(opened, Offered);
}

} // namespace
