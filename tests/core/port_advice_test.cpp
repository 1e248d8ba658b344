// The advice for each cause, in orva-card's line and in the window's box.
#include "ports/port_advice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ports::Cause;

// One row of the table below. Both parameterised tests run on it, so a row has to hold for the
// shell's line and for the window's text alike.
struct AdviceCase {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    ports::PortAdvice advice;
    // Searched for as a substring, so the words around it may change without touching the row.
    const char* line;    // a part of orva-card's line
    // With "" both tests skip their search for a command, and the window's test also stops
    // accepting lines that end with a colon.
    const char* command; // the command the window shows on a line of its own; "" for none
    // Compared as part of the whole last line, so it has to match the section's title to the
    // letter.
    const char* section; // the README's section the window points to
};

// Splits at each newline and drops it. A blank line between two others is kept as an empty string,
// but a newline at the very end adds none: "A.\n\nB.\n" gives "A.", "" and "B.".
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The plain tests further down share this name but not this fixture. They run as Advice.*, while
// the parameterised ones run as Causes/Advice.*.
class Advice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(Advice, IsOneLineForTheShellEndingWithAFullStop) {
    const std::string line = ports::AdviceLine(GetParam().advice);
    EXPECT_NE(line.find(GetParam().line), std::string::npos) << line;
    EXPECT_EQ(line.back(), '.') << line;
    // Together with the full stop this pins the form: the whole advice, its command included, fits
    // on one line of output.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('`'), std::string::npos) << line;
    // orva-card ports shows this advice: it must never send the user to the same command.
    EXPECT_EQ(line.find("orva-card"), std::string::npos) << line;
    const std::string command = GetParam().command;
    if (!command.empty()) {
        // Here the command may stand inside the sentence, so a substring is enough; the window's
        // test asks for a line that equals it.
        EXPECT_NE(line.find(command), std::string::npos) << line;
    }
}

TEST_P(Advice, IsSentencesInTheWindowWithTheCommandOnALineOfItsOwn) {
    const std::string text = ports::AdviceText(GetParam().advice);
    const std::vector<std::string> lines = LinesOf(text);
    // Stops the test here when there are too few lines, because front() and back() below need at
    // least one. Two is the least a text can have: the advice itself and the pointer to the
    // README.
    ASSERT_GE(lines.size(), 2u) << text;
    // The window's text starts as a sentence. The shell's line may start in lower case, as in
    // "another program has the COM port open".
    EXPECT_TRUE(lines.front()[0] >= 'A' && lines.front()[0] <= 'Z') << text;
    EXPECT_EQ(text.find('`'), std::string::npos) << text;
    EXPECT_EQ(text.find("orva-card"), std::string::npos) << text;
    const std::string command = GetParam().command;
    for (const std::string& line : lines) {
        // Blank lines only separate, and calling back() on an empty string is undefined, so they
        // are passed over first. The command is passed over because it is no sentence and ends
        // without a full stop. Where the case has no command, the second comparison matches only
        // empty lines, which the first already covers.
        if (line.empty() || line == command) {
            continue;
        }
        // A sentence ends with a full stop, or with a colon before its command.
        const char last = line.back();
        // The colon is tied to the case's command: a NoDeviceNodes text may have a line ending
        // with one before "sudo modprobe ppdev", but in a NoPortAtAddress text, which has no
        // command, such a line fails.
        EXPECT_TRUE(last == '.' || (last == ':' && !command.empty())) << line;
    }
    if (!command.empty()) {
        // Compares whole lines, so "sudo rmmod lp." or a command in the middle of a sentence is
        // not found. The user can then copy the line as it stands.
        EXPECT_NE(std::find(lines.begin(), lines.end(), command), lines.end()) << text;
    }
    // This is the ending when AdviceText is called without the README's path; with a path, the
    // path goes in before the full stop.
    EXPECT_EQ(lines.back(),
              std::string("The README's section \"") + GetParam().section + "\" tells more.");
}

// Each row runs through both tests above. A cause appears in several rows where its words depend
// on what else is known: SerialPortHeld with a named holder, with nothing known, and with a list
// of programs running now; HeldByAnotherProgram with and without the kernel's name for the holder.
// The table is kept by hand, so a new cause is covered by these tests only once it has a row.
INSTANTIATE_TEST_SUITE_P(
    Causes, Advice,
    ::testing::Values(
        AdviceCase{"NoPortDriver",
                   {Cause::NoPortDriver, std::nullopt},
                   "lists no parallel port (a PC without one reads through a USB-serial board or "
                   "a reader board)",
                   "sudo modprobe parport_pc ppdev",
                   "Access to the port on Linux"},
        AdviceCase{"NoParallelPort",
                   {Cause::NoParallelPort, std::nullopt},
                   "this PC has no parallel port: its driver finds none; read through a USB-serial "
                   "board or a reader board",
                   "",
                   "A USB-serial board instead"},
        AdviceCase{"NoPortAtAddress",
                   {Cause::NoPortAtAddress, std::nullopt},
                   "no parallel port at this address",
                   "",
                   "Which port?"},
        AdviceCase{"NotInGroupLp",
                   {Cause::NotInGroupLp, std::nullopt},
                   "then log out and in again",
                   "sudo usermod -aG lp $USER",
                   "Access to the port on Linux"},
        AdviceCase{"NoDeviceNodes",
                   {Cause::NoDeviceNodes, std::nullopt},
                   "load the parallel-port driver",
                   "sudo modprobe ppdev",
                   "Access to the port on Linux"},
        AdviceCase{"NoRawIoCapability",
                   {Cause::NoRawIoCapability, std::nullopt},
                   "cap_sys_rawio",
                   "",
                   "Access to the port on Linux"},
        AdviceCase{"DirectIoImpossible",
                   {Cause::DirectIoImpossible, std::nullopt},
                   "through ppdev",
                   "",
                   "Access to the port on Linux"},
        AdviceCase{"HeldByPrinterDriver",
                   {Cause::HeldByPrinterDriver, "lp"},
                   "blacklist lp to keep it unloaded",
                   "sudo rmmod lp",
                   "Access to the port on Linux"},
        AdviceCase{"HeldByAnotherProgram",
                   {Cause::HeldByAnotherProgram, "ppdev0"},
                   "the kernel records it as ppdev0",
                   "",
                   "Access to the port on Linux"},
        AdviceCase{"HeldByAnUnknownProgram",
                   {Cause::HeldByAnotherProgram, std::nullopt},
                   "another program holds the port: end it",
                   "",
                   "Access to the port on Linux"},
        AdviceCase{"NoInpOut",
                   {Cause::NoInpOut, std::nullopt},
                   "install the InpOut32 driver",
                   "",
                   "On Windows"},
        AdviceCase{"InpOutDriverNotRunning",
                   {Cause::InpOutDriverNotRunning, std::nullopt},
                   "its driver does not run",
                   "",
                   "On Windows"},
        AdviceCase{"NoPortInstructions",
                   {Cause::NoPortInstructions, std::nullopt},
                   "install InpOut32",
                   "",
                   "On Windows"},
        AdviceCase{"NotInGroupDialout",
                   {Cause::NotInGroupDialout, std::nullopt},
                   "then log in again",
                   "sudo usermod -aG dialout $USER",
                   "A serial adapter on Linux"},
        AdviceCase{"SerialPortHeldByModemManager",
                   {Cause::SerialPortHeld, "ModemManager"},
                   "has the serial port open (ModemManager)",
                   "sudo systemctl stop ModemManager",
                   "A serial adapter on Linux"},
        AdviceCase{"SerialPortHeldExclusively",
                   {Cause::SerialPortHeld, std::nullopt},
                   "sudo apt-get remove brltty",
                   "sudo systemctl stop ModemManager",
                   "A serial adapter on Linux"},
        AdviceCase{"SerialPortHeldOutOfSight",
                   {Cause::SerialPortHeld, std::nullopt, "ModemManager, brltty"},
                   "of root, which cannot be named: end it, "
                   "then read again; running now: "
                   "ModemManager, brltty;",
                   "sudo systemctl stop ModemManager",
                   "A serial adapter on Linux"},
        AdviceCase{"SerialPortFails",
                   {Cause::SerialPortFails, std::nullopt, "ModemManager"},
                   "plug it in again, then read again; known to "
                   "take such boards, and running now: "
                   "ModemManager.",
                   "",
                   "A USB-serial board instead"},
        AdviceCase{"NoBoardAnswer",
                   {Cause::NoBoardAnswer, std::nullopt, "ttyACM0"},
                   "upload the reader board's firmware (orva-board.hex, in "
                   "/usr/share/orva-reader/board on Linux",
                   "",
                   "A reader board (Arduino Uno or Nano)"},
        AdviceCase{"BoardOtherProtocol",
                   {Cause::BoardOtherProtocol, std::nullopt, "its firmware 2.0 speaks protocol 2"},
                   "its firmware 2.0 speaks protocol 2, this program protocol 1: "
                   "upload the firmware that comes with this program",
                   "",
                   "A reader board (Arduino Uno or Nano)"},
        AdviceCase{"BoardReadFails",
                   {Cause::BoardReadFails, std::nullopt, "the board's answer came garbled"},
                   "the board's answer came garbled: check the board's USB cable",
                   "",
                   "A reader board (Arduino Uno or Nano)"},
        AdviceCase{"UsbDeviceClaimed",
                   {Cause::UsbDeviceClaimed, std::nullopt},
                   "another program (a second reader, a USB tool) has the board's USB device",
                   "",
                   "A USB-serial board instead"},
        AdviceCase{"NoSerialDevice",
                   {Cause::NoSerialDevice, std::nullopt},
                   "plug the adapter in again",
                   "",
                   "A serial adapter on Linux"},
        AdviceCase{"ComPortInUse",
                   {Cause::ComPortInUse},
                   "another program has the COM port open",
                   "",
                   "A USB-serial board instead"},
        AdviceCase{"NoComPort",
                   {Cause::NoComPort},
                   "the COM port is not there",
                   "",
                   "A USB-serial board instead"},
        AdviceCase{"ComPortFails",
                   {Cause::ComPortFails, std::nullopt, "The device is not ready (error 21)"},
                   "(The device is not ready (error 21))",
                   "",
                   "A USB-serial board instead"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where InpOut32's driver is refused, the port cannot be reached on that machine: both texts
// point to the adapter that needs no driver.
TEST(Advice, ARefusedInpOutDriverPointsToTheSerialAdapter) {
    // Only the cause is given; the advice's other members keep their defaults.
    const ports::PortAdvice advice{Cause::InpOutDriverNotRunning};
    // On the shell's line the hint continues the sentence after a semicolon, so it starts in lower
    // case and closes the line's only full stop.
    EXPECT_NE(ports::AdviceLine(advice).find("; a USB-serial adapter needs no such driver."),
              std::string::npos)
        << ports::AdviceLine(advice);
    // In the window the same hint is a sentence of its own: a full stop before it, a capital
    // letter, and a newline after it that keeps it apart from what follows.
    EXPECT_NE(ports::AdviceText(advice).find(". A USB-serial adapter needs no such driver.\n"),
              std::string::npos)
        << ports::AdviceText(advice);
}

// A PC whose driver is loaded and finds no port has none: no text sends the user to the driver
// again; both name the board that needs no parallel port.
TEST(Advice, APcWithoutAParallelPortIsSentToTheSerialBoard) {
    const ports::PortAdvice advice{Cause::NoParallelPort};
    // Both texts have to pass the same checks, so neither the shell nor the window can drift from
    // the other.
    for (const std::string& text : {ports::AdviceLine(advice), ports::AdviceText(advice)}) {
        EXPECT_NE(text.find("USB-serial board"), std::string::npos) << text;
        // The advice for NoPortDriver does give a modprobe command. Finding it here would mean
        // that the two causes were mixed up.
        EXPECT_EQ(text.find("modprobe"), std::string::npos) << text;
        EXPECT_EQ(text.find("pick one"), std::string::npos) << text;
    }
}

// Windows names no program that has a COM port open, nor does the advice; the system's reason
// is said in both texts.
TEST(Advice, TheComPortsReasonIsInBothTextsAndNoHolderIsNamed) {
    // The reason ends with a parenthesis of its own. It has to be put in unchanged and wrapped in
    // another pair, so "Gone (error 1167)" gives two closing parentheses in a row.
    const ports::PortAdvice fails{Cause::ComPortFails, std::nullopt, "Gone (error 1167)"};
    EXPECT_NE(ports::AdviceLine(fails).find("(Gone (error 1167))"), std::string::npos);
    EXPECT_NE(ports::AdviceText(fails).find("(Gone (error 1167))"), std::string::npos);
    // Compared as a whole, so a holder's name added anywhere in the line would fail the test. The
    // braces build the advice in place from its cause alone.
    EXPECT_EQ(ports::AdviceLine({Cause::ComPortInUse}),
              "another program has the COM port open: close it, then read again.");
}

// The window names the file where the README is, once it is known: the installed one, or the
// download's README.txt.
TEST(Advice, TheWindowsTextNamesTheReadmesFileWhereItIsKnown) {
    const ports::PortAdvice advice{Cause::NoPortAtAddress};
    // The text without a path is the measure for the one with it. It cannot be empty here because
    // the advice has a cause, so taking one from its size below does not wrap around.
    const std::string plain = ports::AdviceText(advice);
    const std::string placed = ports::AdviceText(advice, "/usr/share/doc/orva-reader/README.md");
    // Everything before the final full stop has to be the same in both texts: the path may not
    // change the advice itself.
    EXPECT_EQ(placed.substr(0, plain.size() - 1), plain.substr(0, plain.size() - 1));
    // The path goes in front of the full stop: "tells more." becomes "tells more
    // (/usr/share/doc/orva-reader/README.md).", so the text still ends as a sentence.
    EXPECT_EQ(placed.substr(plain.size() - 1), " (/usr/share/doc/orva-reader/README.md).");
    // A Windows path with a space and backslashes has to come out as it went in, without quotes or
    // doubled backslashes; the doubled ones here are only C++ escapes.
    EXPECT_NE(ports::AdviceText(advice, "C:\\Orva Reader\\README.txt")
                  .find("tells more (C:\\Orva Reader\\README.txt)."),
              std::string::npos);
}

// A default advice stands for no cause. Both functions then give an empty string, and the window's
// text leaves out even the pointer to the README.
TEST(Advice, NoCauseHasNone) {
    EXPECT_EQ(ports::AdviceLine({}), "");
    EXPECT_EQ(ports::AdviceText({}), "");
}

} // namespace
