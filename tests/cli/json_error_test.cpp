// With --json, a failure is one JSON object on stdout for scripts, beside the lines on stderr
// for people.
#include "cli_fixture.h"

#include <nlohmann/json.hpp>

namespace cli_test {
namespace {

// One failing command line and what it must yield. The test runs arguments, then checks status,
// the stderr lines and the object on stdout against the same case, so error is written once,
// without the program's prefix.
struct JsonErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* error;
    // True when stderr has a second line with advice. Its text is not in the case: the test takes
    // it from stderr and looks for it in the object.
    bool advised;
};

class JsonErrors : public CliTest, public ::testing::WithParamInterface<JsonErrorCase> {};

TEST_P(JsonErrors, AreOneObjectOnStdoutWithTheLinesOfStderr) {
    const JsonErrorCase& c = GetParam();
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    const auto out = Lines(outcome.out);
    ASSERT_EQ(out.size(), 1u) << outcome.out;
    const auto json = nlohmann::json::parse(out[0]);
    const auto err = Lines(outcome.err);
    // This stops the test on a wrong count, because err[0] and, for an advised case, err[1] are
    // read below.
    ASSERT_EQ(err.size(), c.advised ? 2u : 1u) << outcome.err;
    EXPECT_EQ(err[0], std::string("orva-card: ") + c.error);
    const std::string advice = c.advised ? err[1].substr(std::string("orva-card: ").size()) : "";
    // The whole object is compared, so an extra or absent key fails too. Without advice the key
    // stays, with an empty string.
    EXPECT_EQ(json, (nlohmann::json{{"error", c.error}, {"advice", advice}, {"exit", c.status}}));
}

// Status 2 is a command line that cannot be used, 4 a file or port that failed. The place of
// --json varies, and in PortNotOffered it comes after the bad value.
INSTANTIATE_TEST_SUITE_P(
    Failures, JsonErrors,
    ::testing::Values(
        JsonErrorCase{"NoCommand",
                      {"--json"},
                      2,
                      "a command is required: show, read, diff, ports or lines.",
                      false},
        JsonErrorCase{"UnknownOption",
                      {"show", "--json", "--bogus", "a.ocb"},
                      2,
                      "--bogus: unknown option.",
                      false},
        JsonErrorCase{
            "PortNotOffered",
            {"read", "--port", "3bc", "--json"},
            2,
            "--port: '3bc' is not a port this machine offers; it offers $378 (lpt1), $278 (lpt2).",
            false},
        JsonErrorCase{"FileToShow",
                      {"show", "--json", "nowhere/card.ocb"},
                      4,
                      "nowhere/card.ocb: Invalid filename.",
                      false},
        JsonErrorCase{"NewFileToDiff",
                      {"diff", "--json", "nowhere/old.ocb", "nowhere/new.ocb"},
                      4,
                      "nowhere/old.ocb: Invalid filename.",
                      false},
        JsonErrorCase{"RefusedPort",
                      {"read", "--json", "--port", "lpt1"},
                      4,
                      "Privileged instruction.",
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 4 with "File not found" shows that the word was looked up as a file; an unknown option
// would give 2.
TEST_F(CliTest, AJsonAfterTheEndOfTheOptionsIsAFileNameAndAsksForNoObject) {
    const Outcome outcome = Run({"show", "--", "--json"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "orva-card: --json: File not found.\n");
}

} // namespace
} // namespace cli_test
