/*
 * Checks how the program answers its arguments: faulty ones end with status 2 and one sentence on
 * stderr, a request for help or the version with status 0 and text on stdout. The first table asks
 * for a telling fragment of the error line, the second for the line to the letter. One test swaps
 * the fixture's port opener for a counter, to see that a refused command touches neither port nor
 * output file. The help tests search the text for words that must be there and, per command, for
 * words that must not.
 */
#include "cli_fixture.h"

namespace cli_test {
namespace {

struct UsageCase {
    const char* name;
    // What follows the program's name; the empty list runs it with no arguments at all.
    std::vector<std::string> arguments;
    const char* says; // what the one line on stderr must name
};

class BadUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BadUsage, ExitsWithTwoAndOneLineNamingTheFault) {
    const UsageCase& c = GetParam();
    const Outcome outcome = Run(c.arguments);
    // Status 2 also shows that the arguments are judged before any file is opened: the rows name
    // files such as a.ocb that the test never creates, and trying to open a missing one would end
    // show with 4.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    const auto lines = Lines(outcome.err);
    // An ASSERT, since the checks below index lines[0], which does not exist when stderr is empty.
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_EQ(lines[0].rfind("orva-card: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].back(), '.') << lines[0];
}

// Many rows sit right beside a limit: 0 and 101 around the repeats 1 to 100, 1000001 above the
// largest delay, and twenty nines, too large even for 64 bits, so that an overflow is reported and
// not wrapped into range. 0x379 is one above the offered $378 and must not be taken for it.
// --delay and --repeat are options of read and still refused after lines, so options are judged
// per command. For the value -1 the line has to name the option it was given to.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "a command is required"},
        UsageCase{"OnlyAnOption", {"--version2"}, "--version2: unknown option"},
        UsageCase{"UnknownCommand", {"frob"}, "'frob' is not a command"},
        UsageCase{"UnknownOption", {"show", "--bogus", "a.ocb"}, "--bogus"},
        UsageCase{"OptionOfAnotherCommand", {"show", "--demo", "a.ocb"}, "--demo"},
        UsageCase{"ShowWithoutFile", {"show"}, "show: FILE is missing"},
        UsageCase{"ShowWithTwoFiles", {"show", "a.ocb", "b.ocb"}, "b.ocb"},
        UsageCase{"UnknownView", {"show", "--view", "oct", "a.ocb"}, "oct"},
        UsageCase{"ViewWithoutValue", {"show", "a.ocb", "--view"}, "--view"},
        UsageCase{"DiffWithOneFile", {"diff", "a.ocb"}, "diff: NEW is missing"},
        UsageCase{"DiffWithThreeFiles", {"diff", "a.ocb", "b.ocb", "c.ocb"}, "c.ocb"},
        UsageCase{"ReadWithAFile", {"read", "a.ocb"}, "a.ocb"},
        UsageCase{"PortNotOffered",
                  {"read", "--port", "3bc"},
                  "'3bc' is not a port this machine offers; it offers $378 (lpt1), $278 (lpt2)."},
        UsageCase{"PortStatusRegister", {"read", "--port", "0x379"}, "0x379"},
        UsageCase{"PortThird", {"read", "--port", "lpt3"}, "lpt3"},
        UsageCase{"PortEmpty", {"read", "--port", ""}, "is not a port this machine offers"},
        UsageCase{"PortsWithAFile", {"ports", "a.ocb"}, "a.ocb"},
        UsageCase{"PortsWithAPort", {"ports", "--port", "378"}, "--port"},
        UsageCase{"PortWithoutValue", {"read", "--port"}, "--port"},
        UsageCase{"RepeatZero", {"read", "--repeat", "0"}, "--repeat"},
        UsageCase{"RepeatTooMany", {"read", "--repeat", "101"}, "101"},
        UsageCase{"RepeatNegative", {"read", "--repeat", "-1"}, "--repeat"},
        UsageCase{"RepeatNotANumber", {"read", "--repeat", "x"}, "x"},
        UsageCase{"RepeatHuge", {"read", "--repeat", "99999999999999999999"}, "--repeat"},
        UsageCase{"OutputWithoutName", {"read", "--output"}, "--output"},
        UsageCase{"DelayTooLarge", {"read", "--delay", "1000001"}, "1000001"},
        UsageCase{"DelayNegative", {"read", "--delay", "-1"}, "--delay"},
        UsageCase{"DelayHuge", {"read", "--delay", "99999999999999999999"}, "--delay"},
        UsageCase{"DelayHex", {"read", "--delay", "0x10"}, "0x10"},
        UsageCase{"DelayFraction", {"read", "--delay", "2.5"}, "2.5"},
        UsageCase{"DelayEmpty", {"read", "--delay", ""}, "--delay"},
        UsageCase{"DelayWithoutValue", {"read", "--delay"}, "--delay"},
        UsageCase{"DelayOfLines", {"lines", "--port", "lpt1", "--delay", "5"}, "--delay"},
        UsageCase{"LinesWithoutPort", {"lines", "--rst", "1"}, "lines: --port is missing"},
        UsageCase{"LinesPortNotOffered",
                  {"lines", "--port", "3bc"},
                  "'3bc' is not a port this machine offers; it offers $378 (lpt1), $278 (lpt2)."},
        UsageCase{"LinesLevelTwo", {"lines", "--port", "lpt1", "--rst", "2"}, "'2' is not 0 or 1"},
        UsageCase{"LinesLevelWord", {"lines", "--port", "lpt1", "--clk", "high"}, "--clk"},
        UsageCase{"LinesLevelEmpty", {"lines", "--port", "lpt1", "--clk", ""}, "--clk"},
        UsageCase{"LinesLevelWithoutValue", {"lines", "--port", "lpt1", "--rst"}, "--rst"},
        UsageCase{"LinesWithAFile", {"lines", "--port", "lpt1", "a.ocb"}, "a.ocb"},
        UsageCase{"LinesWithReadsOption", {"lines", "--port", "lpt1", "--repeat", "2"}, "--repeat"},
        UsageCase{"WatchOutsideLines", {"read", "--watch"}, "--watch"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageText {
    const char* name;
    std::vector<std::string> arguments;
    // Written without its line feed, which the test adds before comparing.
    const char* line; // the whole of stderr
};

// Compares whole messages, where BadUsage is content with a fragment, so a reworded error has to
// be changed in this table too.
class UsageErrorTexts : public CliTest, public ::testing::WithParamInterface<UsageText> {};

// The parser's failures in the program's words, each one sentence as the other errors are.
TEST_P(UsageErrorTexts, AreTheProgramsOwnSentences) {
    const Outcome outcome = Run(GetParam().arguments);
    // An empty file name counts as bad usage and gives 2, while a name whose file is missing ends
    // show with 4.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, std::string(GetParam().line) + "\n");
}

// Rows that combine faults fix which one is told: an unknown option wins over an extra argument,
// as in read x --bogus=3, and of two unknown options the first is named, without its value.
// DelayTwice repeats values that are each valid, so only the repetition is at fault. 1000.001 is
// one microsecond over the limit of 1000 ms, and 0.0001 ms is a tenth of a microsecond. A comma is
// refused in 2,5 even though show can print one. Control characters are escaped in arguments too,
// so the byte 01 appears as four printable characters.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTexts,
    ::testing::Values(
        UsageText{"RepeatNotANumber",
                  {"read", "--repeat", "abc"},
                  "orva-card: --repeat: 'abc' is not a number from 1 to 100."},
        UsageText{"RepeatZero",
                  {"read", "--repeat", "0"},
                  "orva-card: --repeat: '0' is not a number from 1 to 100."},
        UsageText{"RepeatOverflowing",
                  {"read", "--repeat", "99999999999999999999"},
                  "orva-card: --repeat: '99999999999999999999' is not a number from 1 to 100."},
        UsageText{"DelayNotANumber",
                  {"read", "--delay", "fast"},
                  "orva-card: --delay: 'fast' is not a number from 0 to 1000000."},
        UsageText{"DelayTooLarge",
                  {"read", "--delay", "2000000"},
                  "orva-card: --delay: '2000000' is not a number from 0 to 1000000."},
        UsageText{"DelayTwice",
                  {"read", "--delay", "1", "--delay", "2"},
                  "orva-card: --delay is given more than once."},
        UsageText{"SettleTooLong",
                  {"read", "--settle", "1000.001"},
                  "orva-card: --settle: '1000.001' is not a number of milliseconds from 0 to "
                  "1000."},
        UsageText{"SettleBelowAMicrosecond",
                  {"lines", "--port", "lpt1", "--settle", "0.0001"},
                  "orva-card: --settle: '0.0001' is not a number of milliseconds from 0 to "
                  "1000."},
        UsageText{"SettleNegative",
                  {"read", "--settle", "-1"},
                  "orva-card: --settle: '-1' is not a number of milliseconds from 0 to 1000."},
        UsageText{"SettleOnlyAPoint",
                  {"read", "--settle", "."},
                  "orva-card: --settle: '.' is not a number of milliseconds from 0 to 1000."},
        UsageText{"SettleWithAComma",
                  {"read", "--settle", "2,5"},
                  "orva-card: --settle: '2,5' is not a number of milliseconds from 0 to 1000."},
        UsageText{"RepeatFraction",
                  {"read", "--repeat", "1.5"},
                  "orva-card: --repeat: '1.5' is not a number from 1 to 100."},
        UsageText{"UnknownView",
                  {"show", "--view", "oct", "a.ocb"},
                  "orva-card: --view: 'oct' is not hex, dec or bin."},
        UsageText{
            "ViewWithoutValue", {"show", "a.ocb", "--view"}, "orva-card: --view needs a value."},
        UsageText{"OutputTwice",
                  {"read", "--output", "a.ocb", "--output", "b.ocb"},
                  "orva-card: --output is given more than once."},
        UsageText{"FlagWithAValue", {"read", "--json=x"}, "orva-card: --json takes no value."},
        UsageText{"LinesLevelNotABit",
                  {"lines", "--port", "lpt1", "--rst", "1.0"},
                  "orva-card: --rst: '1.0' is not 0 or 1."},
        UsageText{"LinesWithoutPort", {"lines"}, "orva-card: lines: --port is missing."},
        UsageText{"WatchWithAValue",
                  {"lines", "--port", "lpt1", "--watch=x"},
                  "orva-card: --watch takes no value."},
        UsageText{"ShowWithoutFile", {"show"}, "orva-card: show: FILE is missing."},
        UsageText{"OneArgumentTooMany",
                  {"show", "a.ocb", "b.ocb"},
                  "orva-card: show: 'b.ocb' was not expected."},
        UsageText{"ArgumentsTooManyInTheirOrder",
                  {"read", "x", "y", "z"},
                  "orva-card: read: 'x', 'y' and 'z' were not expected."},
        UsageText{"UnknownOptionAfterTheCommand",
                  {"show", "a.ocb", "--bogus", "--other"},
                  "orva-card: --bogus: unknown option."},
        UsageText{"UnknownOptionBeforeAFile",
                  {"show", "--bogus", "a.ocb"},
                  "orva-card: --bogus: unknown option."},
        UsageText{"UnknownOptionAfterAnExtraArgument",
                  {"read", "x", "--bogus=3"},
                  "orva-card: --bogus: unknown option."},
        UsageText{"OptionOfACommandBeforeIt",
                  {"--port", "378", "read"},
                  "orva-card: --port: unknown option."},
        UsageText{"ControlCharacterInAnArgument",
                  {"diff", "a", "b", "c\x01"},
                  "orva-card: diff: 'c\\x01' was not expected."},
        UsageText{"UnknownOptionWithoutACommand", {"--frob"}, "orva-card: --frob: unknown option."},
        UsageText{
            "UnknownOptionWithAValue", {"--frob=1", "show"}, "orva-card: --frob: unknown option."},
        UsageText{"UnknownShortOption", {"-x"}, "orva-card: -x: unknown option."},
        UsageText{
            "UnknownOptionWithAControl", {"--\x1b[2J"}, "orva-card: --\\x1B[2J: unknown option."},
        UsageText{"EmptyFileToShow", {"show", ""}, "orva-card: the file name is empty."},
        UsageText{"EmptyNewFile", {"diff", "a.ocb", ""}, "orva-card: the file name is empty."},
        UsageText{"EmptyOutput",
                  {"read", "--demo", "--output", ""},
                  "orva-card: the file name is empty."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, BadUsageReadsNoPortAndWritesNoFile) {
    int opened = 0;
    // Replaces the fixture's way of opening a port before Run is called. Each attempt is counted
    // and given no port, so the test needs no hardware; opened is captured by reference and
    // outlives both runs.
    openPort = [&opened](std::uint16_t) -> std::unique_ptr<reader::PortIo> {
        ++opened;
        return nullptr;
    };
    const std::string output = PathOf("card.ocb");
    // Only the repeat count is wrong here. The output name is usable, so the refusal has to come
    // before the file is created as well as before the port is opened.
    EXPECT_EQ(Run({"read", "--repeat", "0", "--output", output}).status, 2);
    EXPECT_EQ(Run({"lines", "--port", "lpt1", "--clk", "2", "--watch"}).status, 2);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Contents(output).empty());
}

TEST_F(CliTest, HelpListsEveryCommandOptionAndExitStatus) {
    const Outcome outcome = Run({"--help"});
    // Help needs no command, whereas running with no arguments at all is an error with status 2.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    for (const char* word : {"show",      "read",     "diff",     "FILE",
                             "OLD",       "NEW",      "--view",   "--json",
                             "--port",    "--repeat", "--output", "--demo",
                             "--version", "lpt2",     "ports",    "orva-card ports",
                             "lines",     "--rst",    "--clk",    "--watch",
                             "--delay"}) {
        EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
    }
    for (int status = 0; status <= 4; ++status) {
        // The line feed and two spaces tie the digit to the start of a line, so for status 4 the
        // search is for a line beginning with "  4  " and a 4 elsewhere in the text does not
        // count.
        EXPECT_NE(outcome.out.find("\n  " + std::to_string(status) + "  "), std::string::npos)
            << status;
    }
}

struct CommandHelp {
    const char* command;
    std::vector<std::string> takes;
    // The search is for plain substrings of the whole help, prose included: with read barred from
    // the help of show, a sentence there could not say "already", and barring diff rules out
    // "different".
    std::vector<std::string> others; // options and commands that are not this command's
};

class HelpOfOneCommand : public CliTest, public ::testing::WithParamInterface<CommandHelp> {};

TEST_P(HelpOfOneCommand, ListsOnlyWhatThatCommandTakes) {
    const CommandHelp& c = GetParam();
    const Outcome outcome = Run({c.command, "--help"});
    // Help takes precedence over missing arguments: show alone ends with 2 because FILE is
    // missing, show --help with 0.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find(std::string("Usage: orva-card ") + c.command), std::string::npos)
        << outcome.out;
    for (const std::string& word : c.takes) {
        EXPECT_NE(outcome.out.find(word), std::string::npos) << word << " in\n" << outcome.out;
    }
    for (const std::string& word : c.others) {
        EXPECT_EQ(outcome.out.find(word), std::string::npos) << word << " in\n" << outcome.out;
    }
}

// A status can mean different things per command, so some rows include the words beside the digit:
// 4 is a file error for show and a port error for lines. In the ports row, --port and PORT can be
// barred because the search minds case and the command's own name has no dashes before it. The
// command also names the test, so each can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Commands, HelpOfOneCommand,
    ::testing::Values(
        CommandHelp{"show",
                    {"FILE", "--view", "--json", "--help", "\n  4  a file error"},
                    {"--port", "PORT", "--repeat", "--output", "--demo", "OLD", "read", "diff",
                     "\n  1  ", "\n  3  "}},
        CommandHelp{"read",
                    {"--port", "PORT is a port", "--repeat", "--delay", "--output", "--json",
                     "--demo", "\n  3  "},
                    {"--view", "OLD", "show", "diff", "\n  1  "}},
        CommandHelp{"diff",
                    {"OLD", "NEW", "--json", "\n  1  the images differ"},
                    {"--view", "--port", "PORT", "--repeat", "show", "read", "\n  3  "}},
        CommandHelp{"lines",
                    {"--port", "PORT is a port", "--rst", "--clk", "--watch", "Ctrl+C",
                     "\n  4  a port error"},
                    {"--view", "--repeat", "--output", "--demo", "--json", "OLD", "show", "diff",
                     "\n  1  ", "\n  3  "}},
        CommandHelp{"ports",
                    {"--json", "\n  4  no port is ready"},
                    {"--view", "--port", "PORT", "--repeat", "FILE", "show", "\n  3  "}}),
    [](const auto& info) { return std::string(info.param.command); });

TEST_F(CliTest, VersionIsTheProjectVersion) {
    const Outcome outcome = Run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    // The number is written out, so a change of the program's version has to be made here as well.
    EXPECT_EQ(outcome.out, "orva-card 1.8.0\n");
}

} // namespace
} // namespace cli_test
