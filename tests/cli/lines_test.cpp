// orva-card lines: the card's lines set and read through the same ports as a read.
#include "cli_fixture.h"

#include "ports/stand_in_ports.h"
#include "reader/demo_card.h"
#include "reader/simulated_card.h"

#include "support/recording_port.h"

#include <csignal>
#include <stdexcept>

namespace cli_test {
namespace {

using test_support::PortOperation;

// The demo card in the reader, behind a port that records what the command does to it.
class LinesTest : public CliTest {
protected:
    LinesTest() {
        openPort = [this](std::uint16_t base) -> std::unique_ptr<reader::PortIo> {
            bases.push_back(base);
            record = {};
            record.afterRead = afterRead;
            simulated = std::make_unique<reader::SimulatedPort>(card, base);
            return std::make_unique<test_support::RecordingPort>(*simulated, record);
        };
    }

    reader::SimulatedCard card{reader::DemoCardMemory()};
    std::unique_ptr<reader::SimulatedPort> simulated;
    test_support::PortRecord record;
    std::function<void(int)> afterRead;
    std::vector<std::uint16_t> bases;
};

TEST_F(LinesTest, SetsBothLinesLowUnlessToldAndPrintsTheLevels) {
    const Outcome outcome = Run({"lines", "--port", "lpt2"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // The demo card's first bit, 1 in the image, is its output low.
    EXPECT_EQ(outcome.out, "RST low, CLK low, OUT low\n");
    EXPECT_EQ(bases, std::vector<std::uint16_t>{0x278});
    EXPECT_EQ(record.operations,
              (std::vector<PortOperation>{{true, 0x278, 0}, {false, 0x279, 0x80}}));
    EXPECT_TRUE(record.closed);
}

// One command a step, as a user with a card checks the wiring: a reset, then the card's first
// byte clocked out, D2 in the image, one bit for each fall of CLK.
TEST_F(LinesTest, ClockOutTheCardsFirstByteOneCommandAtATime) {
    EXPECT_EQ(Run({"lines", "--port", "378", "--rst", "1", "--clk", "1"}).out,
              "RST high, CLK high, OUT low\n");
    std::vector<std::string> outs;
    for (int bit = 2; bit <= 8; ++bit) {
        ASSERT_EQ(Run({"lines", "--port", "378", "--clk", "1"}).status, 0);
        outs.push_back(Run({"lines", "--port", "378"}).out);
    }
    // Bits 2 to 8 of D2, 1010010: a 1 is OUT low.
    const std::string high = "RST low, CLK low, OUT high\n";
    const std::string low = "RST low, CLK low, OUT low\n";
    EXPECT_EQ(outs, (std::vector<std::string>{low, high, low, high, high, low, high}));
}

TEST_F(LinesTest, WatchReadsUntilCtrlCThenPutsThePortBackAndSucceeds) {
    // The card's output moves on the fourth read and Ctrl+C comes on the sixth.
    afterRead = [this](int reads) {
        if (reads == 3) {
            // On to bit 3, a 0.
            for (int edge = 0; edge < 2; ++edge) {
                card.SetLines(false, true);
                card.SetLines(false, false);
            }
        }
        if (reads == 6) {
            std::raise(SIGINT);
        }
    };
    const Outcome outcome = Run({"lines", "--port", "lpt1", "--watch"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "RST low, CLK low, OUT low\nRST low, CLK low, OUT high\n");
    EXPECT_EQ(record.reads(), 6);
    EXPECT_EQ(record.operations.size(), 7u) << "the lines are set once";
    EXPECT_TRUE(record.closed);
}

TEST_F(LinesTest, APortThatFailsDuringTheWatchIsAPortError) {
    afterRead = [](int reads) {
        if (reads == 4) {
            throw std::runtime_error("Serial port read failed: Input/output error");
        }
    };
    const Outcome outcome = Run({"lines", "--port", "lpt1", "--watch"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "RST low, CLK low, OUT low\n");
    EXPECT_EQ(outcome.err, "orva-card: Serial port read failed: Input/output error.\n");
    EXPECT_TRUE(record.closed);
}

// Through the machine's own ways, as a read goes: no port at the address, so refused.
TEST_F(CliTest, LinesOnARefusedPortSaysWhyAsAReadDoes) {
    const Outcome lines = Run({"lines", "--port", "lpt1", "--rst", "1"});
    const Outcome read = Run({"read", "--port", "lpt1"});
    EXPECT_EQ(lines.status, 4);
    EXPECT_EQ(lines.out, "");
    EXPECT_EQ(lines.err, read.err);
    EXPECT_EQ(Lines(lines.err).size(), 2u) << lines.err;
}

TEST_F(CliTest, LinesOnABusyBoardGivesItsAdvice) {
    openPort = [](std::uint16_t) {
        return std::make_unique<ports::BusyPort>(
            ports::PortAdvice{ports::Cause::SerialPortHeld, std::string("ModemManager")});
    };
    const Outcome outcome = Run({"lines", "--port", "lpt1", "--watch"});
    EXPECT_EQ(outcome.status, 4);
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    EXPECT_EQ(lines[0], "orva-card: Serial port busy.");
    EXPECT_NE(lines[1].find("ModemManager"), std::string::npos) << lines[1];
}

} // namespace
} // namespace cli_test
