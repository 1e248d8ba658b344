// A reader board: the read cycle planned, sent in the board's protocol and gone through again
// with its samples, against a board that carries out the plan as the firmware does; the
// greeting after an open, and every way its answer can fail.
#include "reader/adapter_lines.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

// The port layer's inside.
#include "board_port.h"

#include "ports/port_error.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using Image = std::array<std::uint8_t, 64>;
using ports::BoardLink;

Image VariedImage() {
    Image image{};
    for (std::size_t n = 0; n < image.size(); ++n) {
        image[n] = static_cast<std::uint8_t>(n * 37 + 11);
    }
    return image;
}

// What the board does with its lines and card, in its own microseconds.
struct BoardTimeline {
    std::int64_t now = 0;
    std::int64_t lastChange = 0;
    std::int64_t shortestSettle = -1; // from the last change of the lines to a sample
    int samples = 0;
};

// A board that reads its requests as the firmware does and carries out their plans on a card.
class FakeBoard : public BoardLink {
public:
    struct Behaviour {
        bool openMayHaveReset = false;    // as the line reports it
        bool greetsUnasked = false;       // the open reset it: it greets once its sketch starts
        bool answersRequest = true;       // it answers the greeting request
        int requestsLost = 0;             // the first ones reach its bootloader, not the sketch
        bool noiseBeforeGreeting = false; // its reset sends the line a stray byte
        int protocol = ports::BoardProtocol;
        std::optional<std::size_t> corruptAnswerByte; // in each samples answer
        std::optional<std::size_t> answerCut;         // only this many bytes of each answer come
        bool lineFailsOnPlan = false;                 // the board is pulled out as a plan goes
    };

    FakeBoard(reader::SimulatedCard& card, Behaviour behaviour)
        : card_(card), behaviour_(behaviour), unaskedGreeting_(behaviour.greetsUnasked) {}

    void Send(const std::vector<std::uint8_t>& bytes) override {
        sent.push_back(bytes);
        if (bytes == std::vector<std::uint8_t>{ports::GreetingRequest}) {
            if (behaviour_.requestsLost > 0) {
                --behaviour_.requestsLost;
            } else if (behaviour_.answersRequest) {
                Greet();
            }
            return;
        }
        if (behaviour_.lineFailsOnPlan) {
            throw ports::PortFailed("Serial port write failed: Input/output error",
                                    {ports::Cause::SerialPortFails});
        }
        Answer(Carry(bytes));
    }

    std::vector<std::uint8_t> Receive(Clock::time_point) override {
        // The bootloader comes first: the sketch greets once it is listened to.
        if (unaskedGreeting_) {
            unaskedGreeting_ = false;
            if (behaviour_.noiseBeforeGreeting) {
                outbox_.push_back(0xF0);
            }
            Greet();
        }
        std::vector<std::uint8_t> bytes;
        bytes.swap(outbox_);
        return bytes;
    }

    void DropInput() override { outbox_.clear(); }
    bool OpenMayHaveReset() const override { return behaviour_.openMayHaveReset; }

    std::vector<std::vector<std::uint8_t>> sent;
    BoardTimeline timeline;

private:
    void Greet() {
        const std::string line =
            "orva-board protocol " + std::to_string(behaviour_.protocol) + " firmware 1.0\r\n";
        outbox_.insert(outbox_.end(), line.begin(), line.end());
    }

    void Answer(std::vector<std::uint8_t> answer) {
        if (behaviour_.corruptAnswerByte && answer[0] == ports::SamplesAnswer) {
            answer.at(*behaviour_.corruptAnswerByte) ^= 0x10;
        }
        if (behaviour_.answerCut) {
            answer.resize(std::min(answer.size(), *behaviour_.answerCut));
        }
        outbox_.insert(outbox_.end(), answer.begin(), answer.end());
    }

    // The plan's answer, or the board's error.
    std::vector<std::uint8_t> Carry(const std::vector<std::uint8_t>& frame) {
        const std::size_t length = frame.at(1) + (frame.at(2) << 8);
        if (frame[0] != 'P' || frame.size() != length + 5) {
            return {ports::ErrorAnswer, 3};
        }
        const std::uint16_t checksum = ports::BoardChecksum(frame.data(), length + 3);
        if (checksum != frame[length + 3] + (frame[length + 4] << 8)) {
            return {ports::ErrorAnswer, 1};
        }
        const std::vector<std::uint8_t> plan(frame.begin() + 3, frame.begin() + 3 + length);
        std::vector<bool> levels;
        for (std::size_t at = 0; at < plan.size();) {
            if (plan[at] == 0x06) {
                std::size_t next = at + 1;
                const std::uint32_t count = Number(plan, next);
                const std::size_t body = plan.at(next);
                for (std::uint32_t k = 0; k < count; ++k) {
                    for (std::size_t step = next + 1; step < next + 1 + body;) {
                        Step(plan, step, levels);
                    }
                }
                at = next + 1 + body;
            } else {
                Step(plan, at, levels);
            }
        }
        std::vector<std::uint8_t> answer{ports::SamplesAnswer,
                                         static_cast<std::uint8_t>(levels.size() & 0xff),
                                         static_cast<std::uint8_t>(levels.size() >> 8)};
        answer.resize(3 + (levels.size() + 7) / 8);
        for (std::size_t k = 0; k < levels.size(); ++k) {
            answer[3 + k / 8] |= levels[k] ? static_cast<std::uint8_t>(0x80 >> (k % 8)) : 0;
        }
        const std::uint16_t sum = ports::BoardChecksum(answer.data(), answer.size());
        answer.push_back(static_cast<std::uint8_t>(sum & 0xff));
        answer.push_back(static_cast<std::uint8_t>(sum >> 8));
        return answer;
    }

    static std::uint32_t Number(const std::vector<std::uint8_t>& plan, std::size_t& at) {
        std::uint32_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = plan.at(at++);
            value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
    }

    // One step, with the firmware's floor of 2 us between changes of the lines.
    void Step(const std::vector<std::uint8_t>& plan, std::size_t& at, std::vector<bool>& levels) {
        const std::uint8_t step = plan.at(at++);
        if (step <= 0x03) {
            timeline.now = std::max(timeline.now, timeline.lastChange + 2);
            timeline.lastChange = timeline.now;
            card_.SetLines((step & 1) != 0, (step & 2) != 0);
        } else if (step == 0x04) {
            const std::int64_t settle = timeline.now - timeline.lastChange;
            if (timeline.shortestSettle < 0 || settle < timeline.shortestSettle) {
                timeline.shortestSettle = settle;
            }
            ++timeline.samples;
            levels.push_back(card_.OutputLevel());
        } else if (step == 0x05) {
            timeline.now += Number(plan, at);
        } else {
            ADD_FAILURE() << "step " << int(step);
        }
    }

    reader::SimulatedCard& card_;
    Behaviour behaviour_;
    bool unaskedGreeting_;
    std::vector<std::uint8_t> outbox_;
};

struct BoardFixture : ::testing::Test {
    // The board, kept in reach of the test while the port owns it.
    ports::BoardPort Port(FakeBoard::Behaviour behaviour = {}) {
        auto link = std::make_unique<FakeBoard>(card, behaviour);
        board = link.get();
        return ports::BoardPort(std::move(link), "ttyACM0", 0x378);
    }

    Image memory = VariedImage();
    reader::SimulatedCard card{memory};
    FakeBoard* board = nullptr;
    test_support::NoWait timing;
};

Image Bytes(const card::CardImage& image) {
    Image bytes{};
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
    }
    return bytes;
}

// The waits scale with the delay count: 10 us for the default bit wait.
class BoardRead : public BoardFixture, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(BoardRead, GivesTheCardExactlyInOneShortRequest) {
    ports::BoardPort port = Port();
    card::CardImage image;
    reader::ReadCard(port, timing, 0x378, GetParam(), image);

    reader::SimulatedCard direct(memory);
    reader::SimulatedPort directPort(direct, 0x378);
    card::CardImage expected;
    const std::int32_t credit = reader::ReadCard(directPort, timing, 0x378, GetParam(), expected);
    card::CardImage again;
    EXPECT_EQ(reader::ReadCard(port, timing, 0x378, GetParam(), again), credit);
    // The simulated card's output is high for a bit set in its memory, a 0 digit.
    EXPECT_EQ(Bytes(image), Bytes(expected));
    EXPECT_EQ(Bytes(again), Bytes(expected));
    EXPECT_EQ(expected.CardBytes[1], static_cast<std::uint8_t>(~memory[0]));
    // The greeting request, then one plan a read; the read's 512 bits in a few dozen bytes.
    ASSERT_EQ(board->sent.size(), 3u);
    EXPECT_LT(board->sent[1].size(), 48u);
    EXPECT_EQ(board->timeline.samples, 2 * reader::CardBits);
    EXPECT_EQ(board->timeline.shortestSettle,
              (static_cast<std::int64_t>(GetParam()) * 10 + reader::DefaultDelayCount / 2) /
                  reader::DefaultDelayCount);
}

INSTANTIATE_TEST_SUITE_P(Delays, BoardRead,
                         ::testing::Values(reader::DefaultDelayCount, 3 * reader::DefaultDelayCount,
                                           reader::DefaultDelayCount / 2));

TEST_F(BoardFixture, TheLineTestSetsTheLinesAndReadsTheOutputOneAtATime) {
    ports::BoardPort port = Port();
    // RST high with a rising CLK sets the card's address to 0, whose bit is the first one.
    port.WritePort(0x378, 0x03);
    port.WritePort(0x378, 0x00);
    const bool firstBitSet = (memory[0] & 0x80) != 0;
    EXPECT_EQ(reader::CardOutputHigh(port.ReadPort(0x379)), firstBitSet);
    // No register of the board answers beside the status register.
    EXPECT_EQ(port.ReadPort(0x37A), 0xFFFF);
}

TEST_F(BoardFixture, ALongCycleIsSplitWithinTheBoardsLimits) {
    // 3000 reads, each after a change of the lines the one before did not make.
    std::vector<reader::PortOperation> cycle;
    for (int k = 0; k < 3000; ++k) {
        cycle.push_back({reader::PortOperation::Kind::Write, 0x378,
                         static_cast<std::uint16_t>(k % 7 == 0 ? 0x03 : (k % 3 == 0 ? 0x02 : 0)),
                         0});
        cycle.push_back({reader::PortOperation::Kind::Wait, 0, 0, k % 5 * 20000});
        cycle.push_back({reader::PortOperation::Kind::Read, 0x379, 0, 0});
    }
    const ports::BoardPlan plan = ports::PlanFor(cycle, 0x378);
    ASSERT_GT(plan.requests.size(), 2u);
    for (const ports::BoardRequest& request : plan.requests) {
        EXPECT_LE(request.bytes.size(), 256u + 5u);
        EXPECT_LE(request.samples, 1024u);
    }
    // Each read answers as the same cycle one operation at a time.
    ports::BoardPort port = Port();
    const std::vector<std::uint16_t> answers = port.Run(cycle);
    reader::SimulatedCard direct(memory);
    reader::SimulatedPort directPort(direct, 0x378);
    std::vector<std::uint16_t> expected;
    for (const reader::PortOperation& operation : cycle) {
        if (operation.kind == reader::PortOperation::Kind::Write) {
            directPort.WritePort(operation.address, operation.value);
        } else if (operation.kind == reader::PortOperation::Kind::Read) {
            expected.push_back(directPort.ReadPort(operation.address) & 0x80);
        }
    }
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t k = 0; k < answers.size(); ++k) {
        EXPECT_EQ(answers[k] & 0x80, expected[k]) << "read " << k;
    }
}

struct GreetingCase {
    const char* name;
    FakeBoard::Behaviour behaviour;
    int requests; // greeting requests the program sends
};

class Greeting : public BoardFixture, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(Greeting, ComesBeforeTheFirstPlan) {
    ports::BoardPort port = Port(GetParam().behaviour);
    port.WritePort(0x378, 0);
    ASSERT_TRUE(port.greeting());
    EXPECT_EQ(*port.greeting(), (ports::BoardGreeting{ports::BoardProtocol, "1.0"}));
    ASSERT_EQ(board->sent.size(), static_cast<std::size_t>(GetParam().requests) + 1);
    for (std::size_t k = 0; k + 1 < board->sent.size(); ++k) {
        EXPECT_EQ(board->sent[k], std::vector<std::uint8_t>{ports::GreetingRequest});
    }
    EXPECT_EQ(board->sent.back()[0], 'P');
}

FakeBoard::Behaviour Opened(bool mayHaveReset, bool greetsUnasked, int requestsLost = 0,
                            bool noise = false) {
    FakeBoard::Behaviour behaviour;
    behaviour.openMayHaveReset = mayHaveReset;
    behaviour.greetsUnasked = greetsUnasked;
    behaviour.requestsLost = requestsLost;
    behaviour.noiseBeforeGreeting = noise;
    return behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Opens, Greeting,
    ::testing::Values(GreetingCase{"ResetByTheOpenGreetsUnasked", Opened(true, true), 0},
                      GreetingCase{"NotResetAnswersTheRequest", Opened(false, false), 1},
                      // A board that the open might have reset but did not.
                      GreetingCase{"NotResetAfterAllIsAskedLater", Opened(true, false), 1},
                      // A driver that raised DTR as Windows opened the port, where the line
                      // cannot tell: the request went to the bootloader.
                      GreetingCase{"ResetThoughTheLineCannotTell", Opened(false, true, 1), 1},
                      GreetingCase{"NoiseBeforeTheGreetingAsksAgain", Opened(false, true, 1, true),
                                   2}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    FakeBoard::Behaviour behaviour;
    const char* error;
    ports::Cause cause;
};

class BoardFailure : public BoardFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BoardFailure, EndsTheReadWithItsErrorAndLeavesTheImage) {
    ports::BoardPort port = Port(GetParam().behaviour);
    card::CardImage image;
    image.StoreReadByte(1, "10101010", 0xAA);
    try {
        reader::ReadCard(port, timing, 0x378, reader::DefaultDelayCount, image);
        FAIL() << "read";
    } catch (const ports::PortFailed& failed) {
        EXPECT_STREQ(failed.what(), GetParam().error);
        EXPECT_EQ(failed.advice().cause, GetParam().cause);
        EXPECT_FALSE(ports::AdviceLine(failed.advice()).empty());
    }
    EXPECT_EQ(image.CardBytes[1], 0xAA);
}

FakeBoard::Behaviour Silent() {
    FakeBoard::Behaviour behaviour;
    behaviour.answersRequest = false;
    return behaviour;
}

FakeBoard::Behaviour OfProtocol(int protocol) {
    FakeBoard::Behaviour behaviour;
    behaviour.protocol = protocol;
    return behaviour;
}

FakeBoard::Behaviour Corrupting(std::size_t byte) {
    FakeBoard::Behaviour behaviour;
    behaviour.corruptAnswerByte = byte;
    return behaviour;
}

FakeBoard::Behaviour Cutting(std::size_t bytes) {
    FakeBoard::Behaviour behaviour;
    behaviour.answerCut = bytes;
    return behaviour;
}

FakeBoard::Behaviour PulledOut() {
    FakeBoard::Behaviour behaviour;
    behaviour.lineFailsOnPlan = true;
    return behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BoardFailure,
    ::testing::Values(FailureCase{"NeverGreets", Silent(), "No reader board answers on ttyACM0",
                                  ports::Cause::NoBoardAnswer},
                      FailureCase{"OtherProtocol", OfProtocol(2), "Reader board of another version",
                                  ports::Cause::BoardOtherProtocol},
                      FailureCase{"CorruptSample", Corrupting(20), "Reader board read failed",
                                  ports::Cause::BoardReadFails},
                      FailureCase{"CorruptCount", Corrupting(1), "Reader board read failed",
                                  ports::Cause::BoardReadFails},
                      FailureCase{"ShortAnswer", Cutting(40), "Reader board read failed",
                                  ports::Cause::BoardReadFails},
                      FailureCase{"NoAnswer", Cutting(0), "Reader board read failed",
                                  ports::Cause::BoardReadFails},
                      FailureCase{"PulledOut", PulledOut(), "Reader board read failed",
                                  ports::Cause::BoardReadFails}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardGreetingLine, TakesOnlyTheBoardsOwnWords) {
    EXPECT_EQ(ports::ParseGreeting("orva-board protocol 12 firmware 2.1b"),
              (ports::BoardGreeting{12, "2.1b"}));
    for (const char* line :
         {"", "orva-board protocol 1", "orva-board protocol x firmware 1.0",
          "orva-board protocol 1 firmware 1.0 more", "other protocol 1 firmware 1",
          "orva-board protocol 123456 firmware 1"}) {
        EXPECT_FALSE(ports::ParseGreeting(line)) << line;
    }
}

TEST(BoardChecksum, IsXmodemsCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(
        ports::BoardChecksum(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
        0x31C3);
}

} // namespace
