/*
 * Runs the read command in-process through the fixture's Run, mostly against a simulated card, and
 * checks exit status, both outputs, saved files and the waits. ReadTest hands the opener of a
 * BouncingAdapter to the fixture, and the adapter works out from a count of port operations which
 * read and which bit it is at. Flips, failures and pauses therefore have to be set before Run. The
 * read number goes on over several runs in one test, while the operation count starts anew with
 * each opening. Tests built directly on CliTest replace the opener themselves or leave the
 * fixture's own.
 */
#include "cli_fixture.h"

#include "ports/port_advice.h"
#include "reader/demo_card.h"
#include "reader/simulated_card.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cli_test {
namespace {

// The demo card behind a port whose status bit is read wrong at chosen bits of chosen reads, as
// a bouncing contact would; it counts the reads by their port operations, 1539 each, and
// remembers the base of each opening.
class BouncingAdapter {
public:
    // The argument is what the card drives, not the image that is read: memory full of 0x00 comes
    // out as ones.
    explicit BouncingAdapter(const std::array<std::uint8_t, 64>& memory = reader::DemoCardMemory())
        : card_(memory) {}

    // Read number read (from 1) gets bit number bit (from 1) flipped.
    void Flip(int read, int bit) { flips_[read].push_back(bit); }
    // Read number read fails at its port operation number operation (from 1).
    void FailAt(int read, int operation) { failures_[read] = operation; }

    // The opener and every port it makes refer back to this adapter, so the adapter has to outlive
    // the Run that uses them. Each opening gets a fresh Port, but all of them share one card.
    reader::PortOpener opener() {
        return [this](std::uint16_t base) -> std::unique_ptr<reader::PortIo> {
            bases.push_back(base);
            return std::make_unique<Port>(*this, base);
        };
    }

    // In order of opening; a test that compares two runs has to empty it in between.
    std::vector<std::uint16_t> bases;
    int reads = 0;                      // begun
    std::chrono::milliseconds pause{0}; // before each read of the status, as a slow board's

private:
    // Read boundaries are found by this number alone. If the read cycle made one operation more or
    // fewer, the numbers given to Flip and FailAt would drift from the second read on.
    static constexpr int OperationsPerRead = 1539;

    // Wraps the simulated port and changes only what the program sees. Being nested, it can use
    // the adapter's private maps and card.
    class Port : public reader::PortIo {
    public:
        Port(BouncingAdapter& adapter, std::uint16_t base)
            : adapter_(adapter), port_(adapter.card_, base) {}

        void WritePort(std::uint16_t address, std::uint16_t value) override {
            // Counted before the card is touched, so an operation that is to fail never reaches
            // it.
            Count();
            port_.WritePort(address, value);
        }

        std::uint16_t ReadPort(std::uint16_t address) override {
            Count();
            std::this_thread::sleep_for(adapter_.pause);
            // Raised before the comparison, so the first status read of a cycle is bit 1, as Flip
            // numbers them.
            ++bit_;
            const std::uint16_t status = port_.ReadPort(address);
            // A read without flips gets an empty list inserted by the lookup, and the loop does
            // nothing.
            for (const int bit : adapter_.flips_[adapter_.reads]) {
                if (bit == bit_) {
                    // The simulated port has been read by now, so the card moves on as usual and
                    // only the reported bit is wrong; the bits after it are not shifted.
                    return static_cast<std::uint16_t>(status ^ 0x80);
                }
            }
            return status;
        }

    private:
        void Count() {
            // Holds at the first operation of a cycle, before the count is raised: operation 1
            // finds 0 and begins the first read, operation 1540 finds 1539 and begins the next.
            if (operations_ % OperationsPerRead == 0) {
                ++adapter_.reads;
                bit_ = 0;
            }
            ++operations_;
            const auto failAt = adapter_.failures_.find(adapter_.reads);
            // Maps the running count to 1 through 1539. For a failure at operation 900 of read 3
            // the count is 2 * 1539 + 900 = 3978, and 3977 % 1539 + 1 = 900. Without the shift by
            // one, the last operation would come out as 0 and never match.
            if (failAt != adapter_.failures_.end() &&
                (operations_ - 1) % OperationsPerRead + 1 == failAt->second) {
                // The program adds its own prefix and the full stop, so the tests expect
                // "orva-card: Parallel port busy."
                throw std::runtime_error("Parallel port busy");
            }
        }

        BouncingAdapter& adapter_;
        reader::SimulatedPort port_;
        // Counted per opening, so a read that was broken off does not upset the count of the next
        // opening.
        int operations_ = 0;
        int bit_ = 0;
    };

    reader::SimulatedCard card_;
    std::map<int, std::vector<int>> flips_;
    std::map<int, int> failures_;
};

// The adapter is a member and so is built before the constructor's body asks it for the opener. A
// test can still change the adapter afterwards, since the ports look at it while they run.
class ReadTest : public CliTest {
protected:
    ReadTest() { openPort = adapter.opener(); }
    BouncingAdapter adapter;
};

// The output of show for the same bytes is the expectation, so the layout is not spelled out here.
// The single base also shows that 0x378 is the default port.
TEST_F(ReadTest, ReadPrintsTheImageAsShowDoes) {
    const Outcome read = Run({"read"});
    const Outcome shown = Run({"show", File("demo.ocb", DemoBytes())});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read.out, shown.out);
    EXPECT_EQ(adapter.bases, std::vector<std::uint16_t>{0x378});
}

// The list grows over the three runs, so it also shows that each run opened its port just once. A
// bare name, a dollar sign and a capital 0X are all understood.
TEST_F(ReadTest, ReadsThePortItIsGiven) {
    EXPECT_EQ(Run({"read", "--port", "lpt2"}).status, 0);
    EXPECT_EQ(Run({"read", "--port", "$378"}).status, 0);
    EXPECT_EQ(Run({"read", "--port", "0X278"}).status, 0);
    EXPECT_EQ(adapter.bases, (std::vector<std::uint16_t>{0x278, 0x378, 0x278}));
}

// One rule for every option's value: a number may have leading zeros (an address as Device
// Manager writes it, "0378-037F"), a decimal may start or end with its point, a name may be in
// any case. Each form does what its plain form does.
struct SameAs {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> plain;
};

// GoogleTest finds this function by its name and prints the case's name where it would otherwise
// dump the bytes of the structure.
void PrintTo(const SameAs& c, std::ostream* out) {
    *out << c.name;
}

class OptionForms : public ReadTest, public ::testing::WithParamInterface<SameAs> {};

TEST_P(OptionForms, DoWhatThePlainFormDoes) {
    const std::string card = File("card.ocb", Counting());
    // The cases are set up before a test has its folder, so they hold the bare name "card.ocb",
    // which is replaced by the real path here. Other arguments pass unchanged.
    const auto withCard = [&](std::vector<std::string> arguments) {
        std::replace(arguments.begin(), arguments.end(), std::string("card.ocb"), card);
        return arguments;
    };
    const Outcome given = Run(withCard(GetParam().given));
    // Taking the list out leaves it empty, so the second run's openings are not mixed with the
    // first's.
    const std::vector<std::uint16_t> givenPorts = std::exchange(adapter.bases, {});
    const Outcome plain = Run(withCard(GetParam().plain));
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, plain.out);
    EXPECT_EQ(given.err, plain.err);
    // The outputs could agree although another port was opened, so the addresses are compared as
    // well. In the demo cases both lists are empty.
    EXPECT_EQ(givenPorts, adapter.bases);
}

// The plain form may be a different spelling altogether, as lpt2 is for $0278. The function at the
// end turns each name into a test name, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, OptionForms,
    ::testing::Values(
        SameAs{"AddressWithLeadingZeros", {"read", "--port", "0378"}, {"read", "--port", "378"}},
        SameAs{"DollarAddressWithLeadingZeros",
               {"read", "--port", "$0278"},
               {"read", "--port", "lpt2"}},
        SameAs{"HexAddressWithLeadingZeros",
               {"read", "--port", "0x0378"},
               {"read", "--port", "0x378"}},
        SameAs{"ViewInCapitals",
               {"show", "card.ocb", "--view", "BIN"},
               {"show", "card.ocb", "--view", "bin"}},
        SameAs{"LevelsWithLeadingZeros",
               {"lines", "--port", "lpt1", "--rst", "01", "--clk", "000"},
               {"lines", "--port", "lpt1", "--rst", "1", "--clk", "0"}},
        SameAs{"SettleWithoutItsWholePart",
               {"read", "--demo", "--json", "--settle", ".5"},
               {"read", "--demo", "--json", "--settle", "0.5"}},
        SameAs{"SettleEndingInItsPoint",
               {"read", "--demo", "--json", "--settle", "2."},
               {"read", "--demo", "--json", "--settle", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a terminal a slow read tells how far it has come on a line of its own, written over in
// place and wiped at the end; a quick read tells nothing, and a pipe never gets the line.
struct ProgressCase {
    const char* name;
    // Whether stderr is taken for a terminal; the line depends on this and on the read being slow.
    bool terminal;
    int pauseMs; // per bit: 2 ms make a read of about a second
    bool shown;
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadProgressLine : public ReadTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ReadProgressLine, IsShownOnATerminalForASlowReadAndWiped) {
    errIsTerminal = GetParam().terminal;
    adapter.pause = std::chrono::milliseconds(GetParam().pauseMs);
    // Two reads show that the line names the current one, and --json shows that progress on stderr
    // leaves the object on stdout alone.
    const Outcome read = Run({"read", "--repeat", "2", "--json"});
    EXPECT_EQ(read.status, 0);
    EXPECT_NE(read.out.find("\"credit_units\":922"), std::string::npos) << read.out;
    if (!GetParam().shown) {
        EXPECT_EQ(read.err, "");
        return;
    }
    EXPECT_NE(read.err.find("\rorva-card: read 1 of 2, "), std::string::npos) << read.err;
    EXPECT_NE(read.err.find("\rorva-card: read 2 of 2, "), std::string::npos) << read.err;
    EXPECT_NE(read.err.find(" of 512 bits"), std::string::npos) << read.err;
    // A newline would leave an old state standing on the screen; the line may move only by
    // carriage returns.
    EXPECT_EQ(read.err.find('\n'), std::string::npos) << read.err;
    // The last thing on the line is blanks over the longest text, the cursor back at its start.
    const std::size_t wipe = read.err.rfind('\r', read.err.size() - 2);
    // The search began at size() - 2 to pass over the closing carriage return, so it finds the one
    // before it, where the blanks begin.
    ASSERT_NE(wipe, std::string::npos);
    const std::string last = read.err.substr(wipe);
    EXPECT_EQ(last, "\r" + std::string(last.size() - 2, ' ') + "\r");
    // The longest text has 39 characters; with fewer blanks its tail would remain on the screen.
    // The 2 taken off are the two carriage returns.
    EXPECT_GE(last.size() - 2, std::string("orva-card: read 2 of 2, 512 of 512 bits").size());
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadProgressLine,
                         ::testing::Values(ProgressCase{"SlowOnATerminal", true, 2, true},
                                           ProgressCase{"SlowIntoAPipe", false, 2, false},
                                           ProgressCase{"QuickOnATerminal", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadTest, ReadJsonHasEveryField) {
    const Outcome outcome = Run({"read", "--port", "278", "--json"});
    EXPECT_EQ(outcome.status, 0);
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
    // Two digits a byte, so these 16 characters are the first eight bytes.
    EXPECT_EQ(json.at("hex").get<std::string>().substr(0, 16), "D24B310720265E9A");
    EXPECT_EQ(json.at("credit_units"), 922);
    EXPECT_EQ(json.at("credit_dinars"), 18.44);
    EXPECT_EQ(json.at("source"), "port 0x278");
    EXPECT_EQ(json.at("reads"), 1);
    EXPECT_EQ(json.at("agree"), true);
    // Agreement gives an empty list, not null, so a script can go through it without a special
    // case.
    EXPECT_EQ(json.at("differing_bits"), nlohmann::json::array());
}

TEST_F(ReadTest, DemoReadsTheDemoCardWithoutThePort) {
    const Outcome outcome = Run({"read", "--demo", "--json"});
    EXPECT_EQ(outcome.status, 0);
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
    EXPECT_EQ(json.at("source"), "demo");
    // An empty list proves that the adapter was never asked for a port, although one was on offer.
    EXPECT_TRUE(adapter.bases.empty());
}

TEST_F(ReadTest, RepeatedReadsThatAgreeShowTheImageOnce) {
    const Outcome outcome = Run({"read", "--repeat", "5"});
    EXPECT_EQ(outcome.status, 0);
    const auto lines = Lines(outcome.out);
    // Ten lines for the image, the credit last among them at index 9, and one for the agreement.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "Credit: 922 units = 18.44 dinars");
    EXPECT_EQ(lines[10], "5 reads agree");
    // One opening of the port for all of them: an FTDI board leaves its driver once.
    EXPECT_EQ(adapter.bases.size(), 1u);
    EXPECT_EQ(adapter.reads, 5);
    // 100 repeats are accepted, and "010" means ten, not the octal eight.
    EXPECT_EQ(nlohmann::json::parse(Run({"read", "--repeat", "100", "--json"}).out).at("reads"),
              100);
    EXPECT_EQ(nlohmann::json::parse(Run({"read", "--repeat", "010", "--json"}).out).at("reads"),
              10);
}

TEST_F(ReadTest, ReadsThatDisagreeNameTheBitsAndKeepNothing) {
    // Read 1 stays as the card is. The wrong bits of reads 2 and 3 are to be reported together and
    // in rising order, 1, 77, 512, although they are set here in another order.
    adapter.Flip(2, 77);
    adapter.Flip(3, 512);
    adapter.Flip(3, 1);
    // The file holds other bytes beforehand, so the last check can tell a kept file from one that
    // was overwritten.
    const std::string output = File("card.ocb", Counting());
    const Outcome outcome = Run({"read", "--repeat", "3", "--output", output});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.out, "");
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_EQ(lines[0], "orva-card: 3 reads disagree in bits 1, 77, 512: check the card's "
                        "contacts; no image was kept.");
    EXPECT_EQ(Contents(output), Counting());
}

// The status is 3 as in plain text, but the report is an object on stdout: the image's fields are
// there as null, so a script finds the same keys as after a good read.
TEST_F(ReadTest, ReadsThatDisagreeInJsonGiveNoImage) {
    adapter.Flip(2, 300);
    const Outcome outcome = Run({"read", "--repeat", "2", "--json"});
    EXPECT_EQ(outcome.status, 3);
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_TRUE(json.at("bytes").is_null());
    EXPECT_TRUE(json.at("hex").is_null());
    EXPECT_TRUE(json.at("credit_units").is_null());
    EXPECT_EQ(json.at("reads"), 2);
    EXPECT_EQ(json.at("agree"), false);
    EXPECT_EQ(json.at("differing_bits"), nlohmann::json::array({300}));
}

TEST_F(ReadTest, OutputSavesTheImageUnderTheNameAsGiven) {
    const std::string output = PathOf("card");
    const Outcome outcome = Run({"read", "--repeat", "2", "--output", output});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(Contents(output), DemoBytes());
    EXPECT_FALSE(std::filesystem::exists(output + ".ocb"));
}

TEST_F(ReadTest, OutputReplacesAnOlderImage) {
    const std::string output = File("card.ocb", Counting());
    EXPECT_EQ(Run({"read", "--output", output}).status, 0);
    EXPECT_EQ(Contents(output), DemoBytes());
}

// A bad output name must not cost the read: the image is printed before the save fails.
TEST_F(ReadTest, AFailedSaveIsAFileErrorAfterTheImageIsPrinted) {
    // The folder "nowhere" does not exist, so the save has to fail whatever rights the test runs
    // with.
    const std::string output = PathOf("nowhere/card.ocb");
    const Outcome text = Run({"read", "--output", output});
    EXPECT_EQ(text.status, 4);
    EXPECT_EQ(text.err, "orva-card: " + output + ": Invalid filename.\n");
    const auto lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 10u) << text.out;
    EXPECT_EQ(lines.back(), "Credit: 922 units = 18.44 dinars");

    // The read's object, then the failure's.
    const Outcome json = Run({"read", "--json", "--output", output});
    EXPECT_EQ(json.status, 4);
    EXPECT_EQ(json.err, text.err);
    // One object a line, so a script can parse the lines one by one; the output as a whole is not
    // a single JSON document.
    const auto objects = Lines(json.out);
    ASSERT_EQ(objects.size(), 2u) << json.out;
    EXPECT_EQ(nlohmann::json::parse(objects[0]).at("bytes").get<Bytes>(), DemoBytes());
    // Objects are compared by their keys and values, so the order of the fields does not matter,
    // but a field too many would fail.
    EXPECT_EQ(
        nlohmann::json::parse(objects[1]),
        (nlohmann::json{{"error", output + ": Invalid filename."}, {"advice", ""}, {"exit", 4}}));
}

struct FailureCase {
    const char* name;
    int read;
    int operation; // 1 is the first write, 1539 the last
};

class PortFailures : public ReadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PortFailures, EndTheReadAndLeaveTheOutputFileAsItWas) {
    // The failure is set for one read and one operation. In the case LaterRead two reads have gone
    // well before it, and still nothing may be printed or saved: output comes only after the last
    // read.
    adapter.FailAt(GetParam().read, GetParam().operation);
    const std::string output = File("card.ocb", Counting());
    const Outcome outcome = Run({"read", "--repeat", "3", "--output", output});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "orva-card: Parallel port busy.\n");
    EXPECT_EQ(Contents(output), Counting());
}

// The ends of a cycle are where a count that is off by one would show, so the first and the last
// operation are both tried.
INSTANTIATE_TEST_SUITE_P(Operations, PortFailures,
                         ::testing::Values(FailureCase{"First", 1, 1},
                                           FailureCase{"Middle", 1, 200},
                                           FailureCase{"Last", 1, 1539},
                                           FailureCase{"LaterRead", 3, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the plain fixture with the opener it comes with. The error is followed by a second line of
// advice, and the output file must not even be created.
TEST_F(CliTest, ARefusedPortSaysWhyAndSavesNothing) {
    const std::string output = PathOf("card.ocb");
    const Outcome outcome = Run({"read", "--output", output});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    EXPECT_EQ(lines[0], "orva-card: Privileged instruction.");
    EXPECT_EQ(lines[1], "orva-card: no parallel port at this address: pick one the system lists.");
    EXPECT_FALSE(std::filesystem::exists(output));
}

struct MissingBoard {
    const char* name;
    std::vector<std::string> arguments;
    // A part of the advice line where the system names its ports ttyUSB0 and COM3, each name
    // being one's own or the other's.
    const char* ttyAdvice;
    // Each case holds both texts, and the test picks the one that fits the system it was built
    // for.
    const char* comAdvice;
};

class MissingBoards : public CliTest, public ::testing::WithParamInterface<MissingBoard> {};

// A serial port's name that the machine does not offer is a board not plugged in: a port error
// with the way to find it, not a mistyped name.
TEST_P(MissingBoards, AreAPortErrorThatSaysWhereTheBoardIs) {
    // The opener notes that it was called: the name has to be refused before any attempt to open a
    // port.
    bool opened = false;
    openPort = [&](std::uint16_t) -> std::unique_ptr<reader::PortIo> {
        opened = true;
        return nullptr;
    };
    const Outcome outcome = Run(GetParam().arguments);
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    EXPECT_EQ(lines[0], "orva-card: Serial port not found.");
    const char* advice = ports::ThisSystemsSerialNaming == ports::SerialNaming::Tty
                             ? GetParam().ttyAdvice
                             : GetParam().comAdvice;
    // Only a part is searched for, since the rest of the line may differ between systems. The name
    // appears as it was typed, com3 and not COM3.
    EXPECT_NE(lines[1].find(advice), std::string::npos) << lines[1];
    EXPECT_FALSE(opened);
}

// The last case is the device form \\.\COM12, which Windows requires for ports above COM9; the C++
// text doubles each backslash.
INSTANTIATE_TEST_SUITE_P(
    Names, MissingBoards,
    ::testing::Values(
        MissingBoard{"UsbBoard",
                     {"read", "--port", "ttyUSB0"},
                     "no board is plugged in as ttyUSB0: plug it in, then see the node the kernel "
                     "gave it: sudo dmesg | tail; brltty takes CH340 boards away",
                     "the name ttyUSB0 is a Linux port's: here a board's port is a COM port; "
                     "Device Manager shows its COM port under Ports (COM & LPT)"},
        MissingBoard{"DeviceOfLines",
                     {"lines", "--port", "/dev/ttyACM3", "--clk", "1"},
                     "no board is plugged in as /dev/ttyACM3",
                     "the name /dev/ttyACM3 is a Linux port's"},
        MissingBoard{"ComPort",
                     {"read", "--port", "com3"},
                     "the name com3 is a Windows port's: here a board's port is ttyUSB0 or "
                     "ttyACM0; plug it in, then see the node the kernel gave it: sudo dmesg",
                     "there is no com3: plug the board in; Device Manager shows its COM port"},
        MissingBoard{
            "ComDevice", {"read", "--port", "\\\\.\\COM12"}, "a Windows port's", "Device Manager"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the opening itself throws, before any port exists. The message is the same as for a failure
// in the middle of a read, and no advice follows.
TEST_F(CliTest, APortThatCannotBeOpenedIsAPortError) {
    openPort = [](std::uint16_t) -> std::unique_ptr<reader::PortIo> {
        throw std::runtime_error("Parallel port busy");
    };
    const Outcome outcome = Run({"read"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err, "orva-card: Parallel port busy.\n");
}

struct UniformCase {
    const char* name;
    std::uint8_t memory; // what the card drives; the port presents the inverse
    const char* warning;
    const char* credit;
};

// Based on CliTest, since each case brings a card of its own in place of the demo card.
class UniformReads : public CliTest, public ::testing::WithParamInterface<UniformCase> {};

TEST_P(UniformReads, WarnThatNoCardMayBeThereButSucceed) {
    std::array<std::uint8_t, 64> memory;
    memory.fill(GetParam().memory);
    // Must live until Run has returned, because the opener refers to it.
    BouncingAdapter uniform(memory);
    openPort = uniform.opener();
    const Outcome outcome = Run({"read", "--repeat", "2"});
    // The warning does not change the status: a card may really hold nothing but equal bits, so
    // the image is still printed.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, std::string("orva-card: ") + GetParam().warning + "\n");
    EXPECT_EQ(Lines(outcome.out)[9], GetParam().credit);
}

// The names say what is read, not what the card drives: memory of 0x00 reads as ones. At 50 units
// a dinar, 37448 units are 748.96 dinars.
INSTANTIATE_TEST_SUITE_P(
    Cards, UniformReads,
    ::testing::Values(
        UniformCase{"Ones", 0x00,
                    "all 512 bits read as 1: is a card in the reader and the adapter on this port?",
                    "Credit: 0 units = 0 dinars"},
        UniformCase{"Zeros", 0xFF,
                    "all 512 bits read as 0: is a card in the reader and the adapter on this port?",
                    "Credit: 37448 units = 748.96 dinars"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadTest, AnAlmostUniformCardIsNoWarning) {
    std::array<std::uint8_t, 64> memory;
    memory.fill(0x00);
    // One bit of the 512 differs from the rest, which is already enough to keep the warning away.
    memory[40] = 0x01;
    BouncingAdapter almost(memory);
    openPort = almost.opener();
    EXPECT_EQ(Run({"read"}).err, "");
}

struct DelayCase {
    const char* name;
    std::vector<std::string> options;
    // The value expected to reach the waits after the option has been parsed.
    std::int32_t delayCount;
};

class Delays : public ReadTest, public ::testing::WithParamInterface<DelayCase> {};

// The count reaches every wait of the cycle: the reset's two, scaled by 100 and 5, and one
// before each of the 512 bits.
TEST_P(Delays, TimeEveryWaitOfTheReadCycle) {
    // Two reads show that the whole cycle, the reset's waits included, is gone through again for
    // each of them.
    std::vector<std::string> arguments = {"read", "--repeat", "2"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Lines(outcome.out)[9], "Credit: 922 units = 18.44 dinars");
    const std::int32_t n = GetParam().delayCount;
    // With the default of 20000 a cycle waits 2000000, then 100000, then 512 times 20000. That
    // makes 514 waits a read and 1028 for both, compared in order.
    std::vector<std::int32_t> cycle = {n * 100, n * 5};
    cycle.insert(cycle.end(), 512, n);
    std::vector<std::int32_t> both = cycle;
    both.insert(both.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(timing.waits, both);
    // One sleep of 10 for each read, which the delay option does not scale.
    EXPECT_EQ(timing.sleeps, (std::vector<int>{10, 10}));
}

// "020000" has to stay twenty thousand; read as octal it would be 8192. The last case joins option
// and value with an equals sign and shows that the demo card is read with the same waits.
INSTANTIATE_TEST_SUITE_P(
    Counts, Delays,
    ::testing::Values(DelayCase{"TheWindowsByDefault", {}, 20000},
                      DelayCase{"None", {"--delay", "0"}, 0},
                      DelayCase{"LeadingZeros", {"--delay", "0007"}, 7},
                      DelayCase{"LeadingZeroOfADecimal", {"--delay", "020000"}, 20000},
                      DelayCase{"Largest", {"--delay", "1000000"}, 1000000},
                      DelayCase{"WithTheDemoCard", {"--delay=350", "--demo"}, 350}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadTest, ReadWritesTheCreditWithTheLocaleSeparator) {
    // The separator is set on the fixture, so this needs no locale on the machine and checks only
    // that the text uses what it is given.
    decimalSeparator = ",";
    EXPECT_EQ(Lines(Run({"read", "--demo"}).out).back(), "Credit: 922 units = 18,44 dinars");
}

} // namespace
} // namespace cli_test
