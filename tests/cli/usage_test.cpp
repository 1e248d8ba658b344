#include "cli_fixture.h"

namespace cli_test {
namespace {

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* says; // what the one line on stderr must name
};

class BadUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BadUsage, ExitsWithTwoAndOneLineNamingTheFault) {
    const UsageCase& c = GetParam();
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_EQ(lines[0].rfind("orva-card: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "a command is required"},
        UsageCase{"OnlyAnOption", {"--json"}, "a command is required"},
        UsageCase{"UnknownCommand", {"frob"}, "'frob' is not a command"},
        UsageCase{"UnknownOption", {"show", "--bogus", "a.ocb"}, "--bogus"},
        UsageCase{"OptionOfAnotherCommand", {"show", "--demo", "a.ocb"}, "--demo"},
        UsageCase{"ShowWithoutFile", {"show"}, "FILE is required"},
        UsageCase{"ShowWithTwoFiles", {"show", "a.ocb", "b.ocb"}, "b.ocb"},
        UsageCase{"UnknownView", {"show", "--view", "oct", "a.ocb"}, "oct"},
        UsageCase{"ViewWithoutValue", {"show", "a.ocb", "--view"}, "--view"},
        UsageCase{"DiffWithOneFile", {"diff", "a.ocb"}, "NEW is required"},
        UsageCase{"DiffWithThreeFiles", {"diff", "a.ocb", "b.ocb", "c.ocb"}, "c.ocb"},
        UsageCase{"ReadWithAFile", {"read", "a.ocb"}, "a.ocb"},
        UsageCase{"PortNotOffered",
                  {"read", "--port", "3bc"},
                  "'3bc' is not a port this machine offers; it offers $378 (lpt1), $278 (lpt2)"},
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
        UsageCase{"OutputWithoutName", {"read", "--output"}, "--output"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, BadUsageReadsNoPortAndWritesNoFile) {
    int opened = 0;
    openPort = [&opened](std::uint16_t) -> std::unique_ptr<reader::PortIo> {
        ++opened;
        return nullptr;
    };
    const std::string output = PathOf("card.ocb");
    EXPECT_EQ(Run({"read", "--repeat", "0", "--output", output}).status, 2);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Contents(output).empty());
}

TEST_F(CliTest, HelpListsEveryCommandOptionAndExitStatus) {
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    for (const char* word :
         {"show", "read", "diff", "FILE", "OLD", "NEW", "--view", "--json", "--port", "--repeat",
          "--output", "--demo", "--version", "lpt2", "ports", "orva-card ports"}) {
        EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
    }
    for (int status = 0; status <= 4; ++status) {
        EXPECT_NE(outcome.out.find("\n  " + std::to_string(status) + "  "), std::string::npos)
            << status;
    }
}

TEST_F(CliTest, HelpOfOneCommand) {
    const Outcome outcome = Run({"read", "--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Usage: orva-card read"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("--repeat"), std::string::npos);
}

TEST_F(CliTest, VersionIsTheProjectVersion) {
    const Outcome outcome = Run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "orva-card 1.8.0\n");
}

} // namespace
} // namespace cli_test
