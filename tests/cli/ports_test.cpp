// orva-card ports, and the ports that --port takes, on machines the tests lay out.
#include "cli_fixture.h"

#include "ports/stand_in_ports.h"
#include "reader/demo_card.h"
#include "reader/simulated_card.h"
#include "support/late_board.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <map>

namespace cli_test {
namespace {

using ports::Cause;
using ports::ListedPort;
using ports::PortState;

// A ready way carries no cause, so the reports on it have empty advice.
const ports::WayAnswer Ready{PortState::Ready, {}};
// The second value is the holder's name, which shows up in both the state column and the advice.
const ports::WayAnswer HeldByLp{PortState::Busy, {Cause::HeldByPrinterDriver, "lp"}};

// The kernel lists an add-in card at 0xD010 as parport0 and the board's 0x378 as parport1; each
// port has one way, which answers as the test sets and opens the demo card.
class PortsMachine : public CliTest {
protected:
    // The lambdas capture this and read the fields when a command runs. A test may therefore set
    // answers, and a derived class may extend listed, after this constructor is done.
    PortsMachine() {
        // In order: name, base, ECP base, device and holder. The order here is not that of the
        // reports, which give $378, $278 and then $D010. Port $278 is offered though it is not
        // listed, so it has no device.
        listed = {{"parport0", 0xD010, 0xD018, "/dev/parport0", "none"},
                  {"parport1", 0x378, std::nullopt, "/dev/parport1", "lp"}};
        // The member ports has the name of the namespace. Before :: the language looks up only
        // namespaces and types, so ports::OfferedPort still means the namespace inside this class.
        ports = {[this] { return listed; },
                 [this](const ports::OfferedPort& port, const std::vector<ListedPort>&) {
                     return std::vector<ports::PortWay>{wayTo(port)};
                 }};
    }

    // Builds the one way to a port. The access follows from the kind and base, while assess and
    // open note their calls, so that a test can tell a port that was only asked about from one
    // that was opened.
    ports::PortWay wayTo(const ports::OfferedPort& port) {
        // Copied because the lambdas below run after this call has returned, when the reference to
        // port may no longer be good.
        const std::uint16_t base = port.base;
        ports::PortWay way;
        way.access = port.kind == ports::PortKind::Serial  ? ports::PortAccessWay::Serial
                     : port.kind == ports::PortKind::Board ? ports::PortAccessWay::Board
                     : base == 0x278                       ? ports::PortAccessWay::Direct
                                                           : ports::PortAccessWay::Ppdev;
        // A base the test gave no answer for is refused as having no port at its address. Tests
        // rely on this: with only 0xD010 set to Ready, $378 and $278 are both refused.
        way.assess = [this, base] {
            assessed.push_back(base);
            const auto found = answers.find(base);
            return found != answers.end()
                       ? found->second
                       : ports::WayAnswer{PortState::Refused,
                                          {Cause::NoPortAtAddress, std::nullopt}};
        };
        // The time allowed is ignored and opening succeeds at once. The adapters all work on the
        // one card_, so whichever port is opened, the demo card is behind it.
        way.open = [this, base](std::chrono::milliseconds) {
            opened.push_back(base);
            return ports::Opening{ports::OpenOutcome::Opened,
                                  reader::SimulatedAdapter(card_)(base)};
        };
        return way;
    }

    // What the kernel would list, copied out anew whenever the program asks.
    std::vector<ListedPort> listed;
    // Keyed by the number wayTo sees as port.base: a real address for a parallel port, a small
    // number for a serial port or a board.
    std::map<std::uint16_t, ports::WayAnswer> answers;
    // Bases in the order they were asked about, with repeats kept, so a comparison also shows that
    // no port was asked twice.
    std::vector<std::uint16_t> assessed;
    // Bases in the order they were opened. It grows over several runs in one test unless the test
    // clears it.
    std::vector<std::uint16_t> opened;

private:
    // Private, so a derived class that needs a card of its own can declare another with this name.
    reader::SimulatedCard card_{reader::DemoCardMemory()};
};

// A machine without a parallel port, as a user without direct I/O sees it.
TEST_F(CliTest, PortsOnAMachineWithoutPortsRefusesBothWithAdvice) {
    const Outcome outcome = Run({"ports"});
    // Status 4 because no port is ready. The report is still the command's result, so it goes to
    // stdout and stderr stays empty.
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err, "");
    const std::string advice = "  no parallel port at this address: pick one the system lists.";
    EXPECT_EQ(Lines(outcome.out),
              (std::vector<std::string>{"$378  -  refused", advice, "$278  -  refused", advice}));
}

// One ready port is enough for status 0, whatever the others say.
TEST_F(PortsMachine, PortsTellsEachPortsStateAndAdvisesOnlyWhereNotReady) {
    answers[0xD010] = Ready;
    answers[0x378] = HeldByLp;
    const Outcome outcome = Run({"ports"});
    EXPECT_EQ(outcome.status, 0);
    const auto lines = Lines(outcome.out);
    // Two lines each for the busy and the refused port, one for the ready port: 2 + 2 + 1. The
    // count must hold before the lines are indexed.
    ASSERT_EQ(lines.size(), 5u) << outcome.out;
    // The columns fit the longest entry plus two spaces. "$D010" has five characters, so the four
    // of "$378" are followed by three spaces.
    EXPECT_EQ(lines[0], "$378   /dev/parport1  busy: held by lp");
    EXPECT_EQ(lines[1], "  the printer driver lp holds the port: sudo rmmod lp (or blacklist lp to "
                        "keep it unloaded).");
    EXPECT_EQ(lines[2], "$278   -              refused");
    EXPECT_NE(lines[3].find("no parallel port at this address"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "$D010  /dev/parport0  ready (ppdev)");
}

TEST_F(PortsMachine, PortsJsonHasEveryFieldOfEachPort) {
    answers[0xD010] = Ready;
    answers[0x378] = HeldByLp;
    answers[0x278] = Ready;
    const Outcome outcome = Run({"ports", "--json"});
    EXPECT_EQ(outcome.status, 0);
    const auto json = nlohmann::json::parse(outcome.out);
    ASSERT_EQ(json["ports"].size(), 3u) << outcome.out;
    // Whole objects are compared, so a value that does not apply must be present as null. The
    // numbers are decimal: 0xD010 is 53264 and 0xD018 is 53272.
    EXPECT_EQ(json["ports"][2],
              nlohmann::json::parse(R"({"name":"$D010","kind":"parallel","base":53264,
        "ecp_base":53272,"device":"/dev/parport0","holder":"none","access":"ppdev",
        "state":"ready","advice":"","passed_over":null,"settle_ms":null,"settle_reason":null,
        "firmware":null})"));
    EXPECT_EQ(json["ports"][1],
              nlohmann::json::parse(R"({"name":"$278","kind":"parallel","base":632,
        "ecp_base":null,"device":null,"holder":null,"access":"direct","state":"ready",
        "advice":"","passed_over":null,"settle_ms":null,"settle_reason":null,"firmware":null})"));
    const auto& busy = json["ports"][0];
    EXPECT_EQ(busy["state"], "busy");
    EXPECT_EQ(busy["holder"], "lp");
    // No way to this port was ready, so there is no access to name.
    EXPECT_EQ(busy["access"], nullptr);
    EXPECT_NE(busy["advice"].get<std::string>().find("sudo rmmod lp"), std::string::npos);
    // The text form keeps to one line: a script reads it whole.
    EXPECT_EQ(Lines(outcome.out).size(), 1u);
}

TEST_F(PortsMachine, PortsOpensNoPortAndExitsFourWhenNoneIsReady) {
    answers[0xD010] = {PortState::Refused, {Cause::NotInGroupLp, std::nullopt}};
    const Outcome outcome = Run({"ports", "--json"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_TRUE(opened.empty());
    // Listing asks about each port once, in the order of the report, and the add-in card comes
    // last although the kernel lists it first.
    EXPECT_EQ(assessed, (std::vector<std::uint16_t>{0x378, 0x278, 0xD010}));
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_NE(json["ports"][2]["advice"].get<std::string>().find("usermod -aG lp"),
              std::string::npos);
}

// The parameter is one spelling of the add-in card for --port.
class PortForms : public PortsMachine, public ::testing::WithParamInterface<const char*> {};

TEST_P(PortForms, ReadTheAddInCard) {
    answers[0xD010] = Ready;
    const Outcome outcome = Run({"read", "--json", "--port", GetParam()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Exactly one opening, at the same base for all the spellings.
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0xD010}));
    // The source is written from the base, in lower case, and not from what the user typed.
    EXPECT_EQ(nlohmann::json::parse(outcome.out)["source"], "port 0xd010");
}

INSTANTIATE_TEST_SUITE_P(EveryForm, PortForms,
                         ::testing::Values("d010", "D010", "$D010", "$d010", "0xD010", "0Xd010",
                                           "parport0", "/dev/parport0"),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them to differ. Case is kept, so "$D010" becomes
                             // _D010 and "$d010" becomes _d010.
                             std::string name;
                             for (const char* c = info.param; *c != '\0'; ++c) {
                                 // std::isalnum is undefined for a negative value, which a plain
                                 // char can have, hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

TEST_F(PortsMachine, AnUnlistedPortIsBadUsageThatListsTheMachinesPorts) {
    const Outcome outcome = Run({"read", "--port", "d014"});
    // A port the machine does not offer is an error in the command line, so it gives 2 and not the
    // 4 of a port that fails.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(opened.empty());
    // The message gathers the names of each port: $378 is both lpt1 and the kernel's parport1,
    // while $278, unlisted, has only lpt2.
    EXPECT_NE(outcome.err.find("'d014' is not a port this machine offers; it offers $378 (lpt1, "
                               "parport1, /dev/parport1), $278 (lpt2), $D010 (parport0, "
                               "/dev/parport0)"),
              std::string::npos)
        << outcome.err;
}

TEST_F(PortsMachine, ABusyReadGivesThatPortsAdviceAsItsSecondLine) {
    // The busy port comes from here and not from answers, which is empty: the way to $378 would
    // say refused.
    openPort = [](std::uint16_t) {
        return std::make_unique<ports::BusyPort>(
            ports::PortAdvice{Cause::HeldByPrinterDriver, "lp"});
    };
    const Outcome outcome = Run({"read", "--port", "lpt1"});
    EXPECT_EQ(outcome.status, 4);
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    EXPECT_EQ(lines[0], "orva-card: Parallel port busy.");
    // Searching backwards from position 0 can match only at 0, so this tests how the line begins
    // and leaves the rest of the advice open.
    EXPECT_EQ(lines[1].rfind("orva-card: the printer driver lp holds the port: sudo rmmod lp", 0),
              0u)
        << lines[1];
}

// Through the machine's own ways, as the program reads.
TEST_F(PortsMachine, ARefusedReadGivesThatPortsAdviceAsItsSecondLine) {
    answers[0xD010] = {PortState::Refused, {Cause::NoDeviceNodes, std::nullopt}};
    const Outcome outcome = Run({"read", "--port", "$D010"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(Lines(outcome.err),
              (std::vector<std::string>{"orva-card: Privileged instruction.",
                                        "orva-card: load the parallel-port driver: sudo "
                                        "modprobe ppdev."}));
    // The refusal comes from assess alone; open is not tried on a way that is not ready.
    EXPECT_TRUE(opened.empty());
}

// The same machine with a USB-serial board plugged in.
// A CH340 board whose interrupt endpoint the kernel polls every 0.2 ms.
class SerialMachine : public PortsMachine {
protected:
    // Adds the board to the parallel ports of the base class. Its base is not set here, as a
    // serial port has no address.
    SerialMachine() {
        ListedPort board;
        board.name = "ttyUSB0";
        board.device = "/dev/ttyUSB0";
        board.kind = ports::PortKind::Serial;
        // The interval sets the wait the reports must show: polled every 0.2 ms, the board gets
        // 0.5 ms.
        board.driver = ports::SerialDriver{"ch341-uart", std::chrono::microseconds(200)};
        // It goes last, and the derived machines change it through listed.back().
        listed.push_back(board);
    }
    // The number the board is known by: none of the parallel ports' bases; then the number of
    // a reader board on its port.
    static constexpr std::uint16_t Board = 1;
    // Both numbers serve as keys in answers and as entries in opened, which is how a test tells
    // the two uses of one device apart.
    static constexpr std::uint16_t ReaderBoard = 2;
};

TEST_F(SerialMachine, PortsListsTheBoardAfterTheParallelPortsWithItsKindDeviceAndNoBase) {
    answers[Board] = Ready;
    answers[ReaderBoard] = Ready;
    const Outcome outcome = Run({"ports", "--json"});
    EXPECT_EQ(outcome.status, 0);
    const auto json = nlohmann::json::parse(outcome.out);
    // Three parallel ports, then the one device twice: as a plain serial port and as a reader
    // board.
    ASSERT_EQ(json["ports"].size(), 5u) << outcome.out;
    // The base is null: the number the board is known by inside the program is not shown to a
    // script.
    EXPECT_EQ(json["ports"][3], nlohmann::json::parse(R"({"name":"ttyUSB0","kind":"serial",
        "base":null,"ecp_base":null,"device":"/dev/ttyUSB0","holder":null,"access":"serial",
        "state":"ready","advice":"","passed_over":null,"settle_ms":0.5,
        "settle_reason":"ch341-uart reports the lines by interrupt every 0.2 ms",
        "firmware":null})"));
    // A reader board on the same port, listed without opening it: the firmware it should have.
    EXPECT_EQ(json["ports"][4], nlohmann::json::parse(R"json({"name":"ttyUSB0 (board)",
        "kind":"board","base":null,"ecp_base":null,"device":"/dev/ttyUSB0","holder":null,
        "access":"board","state":"ready","advice":"","passed_over":null,"settle_ms":0.0,
        "settle_reason":"the reader board clocks the card itself","firmware":"1.0"})json"));
}

TEST_F(SerialMachine, PortsTellsTheBoardsWaitAndWhy) {
    answers[Board] = Ready;
    answers[ReaderBoard] = Ready;
    const auto lines = Lines(Run({"ports"}).out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6], "ttyUSB0          /dev/ttyUSB0   ready (serial)");
    EXPECT_EQ(lines[7], "  waits 0.5 ms after each change of the lines: ch341-uart reports the "
                        "lines by interrupt every 0.2 ms");
    EXPECT_EQ(lines[8], "ttyUSB0 (board)  /dev/ttyUSB0   ready (board)");
    EXPECT_EQ(lines[9], "  no wait after a change of the lines: the reader board clocks the card "
                        "itself");
}

// --board names the reader board on the serial port, which has a number of its own.
TEST_F(SerialMachine, ABoardIsReadThroughItsOwnEntry) {
    answers[Board] = Ready;
    answers[ReaderBoard] = Ready;
    // The option --board on the serial port and the full name of the board's entry must lead to
    // the same opening.
    for (const std::vector<std::string>& port :
         {std::vector<std::string>{"--port", "ttyUSB0", "--board"},
          std::vector<std::string>{"--port", "ttyUSB0 (board)"}}) {
        // Without this the second round would also see the opening of the first.
        opened.clear();
        std::vector<std::string> arguments{"read", "--json"};
        arguments.insert(arguments.end(), port.begin(), port.end());
        const Outcome outcome = Run(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(opened, (std::vector<std::uint16_t>{ReaderBoard}));
        const auto json = nlohmann::json::parse(outcome.out);
        EXPECT_EQ(json.at("access"), "board");
        EXPECT_EQ(json.at("source"), "port /dev/ttyUSB0");
        EXPECT_EQ(json.at("settle_reason"), "the reader board clocks the card itself");
        EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
    }
    opened.clear();
    // The lines command takes --board too, here with the device path as the port.
    const Outcome lines = Run({"lines", "--port", "/dev/ttyUSB0", "--board", "--rst", "1"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{ReaderBoard}));
}

TEST_F(SerialMachine, BoardWithoutASerialPortIsBadUsage) {
    // A parallel port by name, no port at all, and a parallel port by address with the other
    // command.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"read", "--port", "lpt1", "--board"},
          std::vector<std::string>{"read", "--board"},
          std::vector<std::string>{"lines", "--port", "$D010", "--board"}}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments[1];
        EXPECT_NE(outcome.err.find("--board"), std::string::npos) << outcome.err;
    }
    // One check after the loop covers all three runs, since opened is not cleared between them.
    EXPECT_TRUE(opened.empty());
}

// An FT232R board: its chip's bit-bang first, then its tty, as Linux offers them.
class FtdiMachine : public SerialMachine {
protected:
    // Keeps the machine of the base class but changes the board's driver and gives its serial port
    // two ways. The reader board on the same device has no answer here, so it is refused.
    FtdiMachine() {
        listed.back().driver = ports::SerialDriver{"ftdi_sio"};
        answers[Board] = Ready;
        // Replaces the function set by PortsMachine. The order of the returned ways matters: the
        // first ready one is taken, so bit-bang must come before the tty.
        ports.ways = [this](const ports::OfferedPort& port, const std::vector<ListedPort>&) {
            std::vector<ports::PortWay> ways;
            if (port.kind == ports::PortKind::Serial) {
                // Starts as a copy of the usual way, so opening it is still recorded under Board
                // and reaches the demo card.
                ports::PortWay bitBang = wayTo(port);
                bitBang.access = ports::PortAccessWay::BitBang;
                // With this set, a refusal of the way is reported even though a later one works.
                bitBang.toldWhenPassedOver = true;
                // Reads the field at the time of the call, so a test can change the answer before
                // it runs a command.
                bitBang.assess = [this] { return bitBangAnswer; };
                ways.push_back(bitBang);
            }
            ways.push_back(wayTo(port));
            return ways;
        };
    }

    ports::WayAnswer bitBangAnswer = Ready;
};

// The third value is the USB device's path, which the advice quotes.
const ports::WayAnswer NoUsbDevice{PortState::Refused,
                                   {Cause::NoBitBangAccess, std::nullopt, "/dev/bus/usb/001/004"}};

TEST_F(FtdiMachine, ABitBangReadSaysSoAndNeedsNoWait) {
    const auto lines = Lines(Run({"ports"}).out);
    // Six lines for the refused parallel ports, two for the serial port and two for the refused
    // reader board.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6], "ttyUSB0          /dev/ttyUSB0   ready (bit-bang)");
    EXPECT_EQ(lines[7], "  no wait after a change of the lines: the board's chip clocks the card "
                        "itself, in bit-bang");
    // A wait of 5 ms is asked for, yet the result below must say 0: the chip clocks the card
    // itself, so the option has no effect here.
    const Outcome read = Run({"read", "--port", "ttyUSB0", "--json", "--settle", "5"});
    EXPECT_EQ(read.status, 0) << read.err;
    // The first way was ready, so none was passed over and there is nothing to tell.
    EXPECT_EQ(read.err, "");
    const auto json = nlohmann::json::parse(read.out);
    EXPECT_EQ(json.at("access"), "bit-bang");
    EXPECT_EQ(json.at("settle_ms"), 0.0);
}

// The faster way refused: the read takes the modem lines and tells why, as ports does.
TEST_F(FtdiMachine, AReadWithoutTheUsbDeviceTakesTheModemLinesAndSaysWhy) {
    bitBangAnswer = NoUsbDevice;
    // One text for both commands: ports has it in passed_over, read prints it on stderr after the
    // prefix.
    const std::string why = "the board's chip can clock the card itself, far faster, but its USB "
                            "device /dev/bus/usb/001/004 is not open to you, so reads take its "
                            "modem lines: the package's udev rule gives the user at the machine "
                            "every FT232R's and FT-X's USB device; with it installed, plug the "
                            "board in again (a read then takes the board from its serial driver "
                            "while it lasts).";
    const Outcome ports = Run({"ports", "--json"});
    const auto board = nlohmann::json::parse(ports.out)["ports"][3];
    EXPECT_EQ(board.at("access"), "serial");
    // Empty because the port as a whole is ready; the reason for the slower way has its own field.
    EXPECT_EQ(board.at("advice"), "");
    EXPECT_EQ(board.at("passed_over"), why);
    const Outcome read = Run({"read", "--port", "ttyUSB0", "--json"});
    EXPECT_EQ(read.status, 0);
    // The read succeeds in spite of this line, so text on stderr does not mean failure here.
    EXPECT_EQ(read.err, "orva-card: " + why + "\n");
    EXPECT_EQ(nlohmann::json::parse(read.out).at("access"), "serial");
}

// An Uno's ACM port: its driver reports CTS always asserted, so it can only be a reader board's.
class AcmMachine : public SerialMachine {
protected:
    // Turns the last listed port into an ACM one. It is offered only as a board, and that single
    // entry takes the number Board, so the answer is set there and not under ReaderBoard.
    AcmMachine() {
        listed.back().name = "ttyACM0";
        listed.back().device = "/dev/ttyACM0";
        listed.back().driver = ports::SerialDriver{"cdc_acm"};
        answers[Board] = Ready;
    }
};

TEST_F(AcmMachine, PortsListsItAsABoardAndAReadThereTakesTheBoard) {
    const Outcome outcome = Run({"ports"});
    const auto lines = Lines(outcome.out);
    // Six lines for the parallel ports and two for the board: there is no plain serial entry
    // beside it.
    ASSERT_EQ(lines.size(), 8u) << outcome.out;
    EXPECT_EQ(lines[6], "ttyACM0 (board)  /dev/ttyACM0   ready (board)");
    const auto json = nlohmann::json::parse(Run({"ports", "--json"}).out);
    EXPECT_EQ(json["ports"][3]["kind"], "board");
    EXPECT_EQ(json["ports"][3]["access"], "board");

    // The plain name is enough, without --board, as the device has no other use.
    const Outcome read = Run({"read", "--json", "--port", "ttyACM0"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{Board}));
    EXPECT_EQ(nlohmann::json::parse(read.out).at("access"), "board");
}

// The board shows the card's output only 0.3 ms after its lines move, less than the wait its
// driver gets.
class LateSerialMachine : public SerialMachine {
protected:
    LateSerialMachine() {
        answers[Board] = Ready;
        // Only the serial entry gets the slow board. The parallel ports and the reader board keep
        // what wayTo gives them.
        ports.ways = [this](const ports::OfferedPort& port, const std::vector<ListedPort>&) {
            ports::PortWay way = wayTo(port);
            if (port.kind == ports::PortKind::Serial) {
                // Replaces the recording open, so opened stays empty in this machine.
                way.open = [this](std::chrono::milliseconds) {
                    return ports::Opening{ports::OpenOutcome::Opened,
                                          std::make_unique<test_support::LateBoard>(
                                              card_, Board, std::chrono::microseconds(300))};
                };
            }
            return std::vector<ports::PortWay>{way};
        };
    }

    // The card of PortsMachine is private and cannot be reached from the lambda above, so the slow
    // board works on this one.
    reader::SimulatedCard card_{reader::DemoCardMemory()};
};

TEST_F(LateSerialMachine, AReadWaitsAsTheDriverNeedsUnlessToldOtherwise) {
    const Outcome waited = Run({"read", "--json", "--port", "ttyUSB0"});
    ASSERT_EQ(waited.status, 0) << waited.err;
    const auto json = nlohmann::json::parse(waited.out);
    EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
    // The wait of 0.5 ms outlasts the board's 0.3 ms, so the bytes above are right.
    EXPECT_EQ(json["settle_ms"], 0.5);

    // With no wait, the output is sampled before the board shows the new bit. The command still
    // reports success; only the bytes tell that the read went wrong.
    const Outcome hurried = Run({"read", "--json", "--settle", "0", "--port", "ttyUSB0"});
    ASSERT_EQ(hurried.status, 0) << hurried.err;
    const auto fast = nlohmann::json::parse(hurried.out);
    EXPECT_NE(fast.at("bytes").get<Bytes>(), DemoBytes());
    EXPECT_EQ(fast["settle_ms"], 0);
    EXPECT_EQ(fast["settle_reason"], "given with --settle");

    // A wait of the user's own, long enough.
    const Outcome given = Run({"read", "--json", "--settle", "0.6", "--port", "ttyUSB0"});
    EXPECT_EQ(nlohmann::json::parse(given.out).at("bytes").get<Bytes>(), DemoBytes());
}

TEST_F(SerialMachine, PortsTellsWhoHoldsTheBoardAndHowToStopIt) {
    answers[Board] = {PortState::Busy, {Cause::SerialPortHeld, "ModemManager"}};
    const Outcome outcome = Run({"ports"});
    const auto lines = Lines(outcome.out);
    // Six lines for the parallel ports, the busy board with its advice, then the reader board,
    // refused with advice for want of an answer.
    ASSERT_EQ(lines.size(), 10u) << outcome.out;
    EXPECT_EQ(lines[6], "ttyUSB0          /dev/ttyUSB0   busy: held by ModemManager");
    EXPECT_NE(lines[7].find("sudo systemctl stop ModemManager"), std::string::npos) << lines[7];
}

class SerialForms : public SerialMachine, public ::testing::WithParamInterface<const char*> {};

// The name is matched without regard to case. The source is the device path for all the spellings,
// as there is no address to give.
TEST_P(SerialForms, ReadTheBoard) {
    answers[Board] = Ready;
    const Outcome outcome = Run({"read", "--json", "--port", GetParam()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{Board}));
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json["source"], "port /dev/ttyUSB0");
    EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
}

INSTANTIATE_TEST_SUITE_P(EveryForm, SerialForms,
                         ::testing::Values("ttyUSB0", "TTYUSB0", "/dev/ttyUSB0"),
                         [](const auto& info) {
                             // The upper-case form is told by its place, so index 1 must stay
                             // "TTYUSB0". The names come out as Name, NameUpperCase and Device.
                             return std::string(info.param[0] == '/' ? "Device" : "Name") +
                                    (info.index == 1 ? "UpperCase" : "");
                         });

TEST_F(SerialMachine, TheBoardIsNamedInTheListOfPortsAndNoNumberReachesIt) {
    // This is the value of Board. Were the number accepted, the user could reach the serial port
    // by something no report shows.
    const Outcome outcome = Run({"read", "--port", "1"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(opened.empty());
    // The closing period is part of the match, so the reader board must be the last port offered.
    EXPECT_NE(outcome.err.find("$D010 (parport0, /dev/parport0), ttyUSB0 (/dev/ttyUSB0), ttyUSB0 "
                               "(board)."),
              std::string::npos)
        << outcome.err;
}

TEST_F(SerialMachine, ABusyBoardIsASerialPortBusyWithItsAdvice) {
    // With no holder's name known, the advice speaks of another program instead.
    answers[Board] = {PortState::Busy, {Cause::SerialPortHeld, std::nullopt}};
    const Outcome outcome = Run({"read", "--port", "ttyUSB0"});
    EXPECT_EQ(outcome.status, 4);
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    // The kind of port decides the wording: the same state on $378 is "Parallel port busy."
    EXPECT_EQ(lines[0], "orva-card: Serial port busy.");
    EXPECT_EQ(lines[1].rfind("orva-card: another program has the serial port open", 0), 0u)
        << lines[1];
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace cli_test
