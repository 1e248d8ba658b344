/*
 * Checks the diff command from its arguments to its exit status, text and JSON, on image files
 * written into the test's folder. Status 0 stands for equal images, 1 for a difference and 4 for a
 * file that cannot be read. Most tests compare the demo card with AfterACall, in either order, so
 * one pair serves for both a loss and a gain of credit.
 */
#include "cli_fixture.h"

#include <nlohmann/json.hpp>

namespace cli_test {
namespace {

// The demo card after a call: one unit less in the last counter place, and a check byte changed.
Bytes AfterACall() {
    Bytes bytes = DemoBytes();
    // FC becomes FE: one more bit set, which the tests expect to read as one unit less, 921
    // instead of 922.
    bytes[0x0C] = 0xFE;
    bytes[0x10] = 0x12;
    return bytes;
}

TEST_F(CliTest, DiffListsTheChangedBytesAndTheCredits) {
    const Outcome outcome =
        Run({"diff", File("before.ocb", DemoBytes()), File("after.ocb", AfterACall())});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    // The offsets are hexadecimal. At 0.02 dinars a unit, 922 units make 18.44.
    EXPECT_EQ(outcome.out, "0C: FC 11111100 -> FE 11111110\n"
                           "10: 11 00010001 -> 12 00010010\n"
                           "Old credit: 922 units = 18.44 dinars\n"
                           "New credit: 921 units = 18.42 dinars\n"
                           "Change: -1 unit = -0.02 dinars\n");
}

TEST_F(CliTest, DiffOfEqualImagesExitsWithZero) {
    const Outcome outcome = Run({"diff", File("a.ocb", DemoBytes()), File("b.ocb", DemoBytes())});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "No byte differs.\n"
                           "Old credit: 922 units = 18.44 dinars\n"
                           "New credit: 922 units = 18.44 dinars\n"
                           "Change: 0 units = 0 dinars\n");
}

TEST_F(CliTest, DiffShowsAGainWithItsSignAndTheLocaleSeparator) {
    decimalSeparator = ",";
    // The files are swapped, so the credit goes up by one unit. A gain must carry its plus sign on
    // both the units and the dinars.
    const Outcome outcome =
        Run({"diff", File("after.ocb", AfterACall()), File("before.ocb", DemoBytes())});
    EXPECT_EQ(Lines(outcome.out).back(), "Change: +1 unit = +0,02 dinars");
}

TEST_F(CliTest, DiffJsonHasEveryField) {
    const Outcome outcome =
        Run({"diff", "--json", File("before.ocb", DemoBytes()), File("after.ocb", AfterACall())});
    EXPECT_EQ(outcome.status, 1);
    const auto json = nlohmann::json::parse(outcome.out);
    // Whole objects are compared, so an extra or absent field fails, while the order of fields
    // does not matter. The text's 0C and FC are the numbers 12 and 252 here.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"equal": false,
        "changed": [{"offset": 12, "old": 252, "new": 254}, {"offset": 16, "old": 17, "new": 18}],
        "old_credit_units": 922, "old_credit_dinars": 18.44,
        "new_credit_units": 921, "new_credit_dinars": 18.42,
        "credit_change_units": -1, "credit_change_dinars": -0.02})"));
}

TEST_F(CliTest, DiffJsonOfEqualImages) {
    const Outcome outcome =
        Run({"diff", "--json", File("a.ocb", Counting()), File("b.ocb", Counting())});
    EXPECT_EQ(outcome.status, 0);
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json.at("equal"), true);
    // The list must be there and empty, not left out or null.
    EXPECT_EQ(json.at("changed"), nlohmann::json::array());
    EXPECT_EQ(json.at("credit_change_units"), 0);
}

// A short file counts as its bytes followed by 00, as the window loads it.
TEST_F(CliTest, DiffTakesShortFilesByTheLoadRule) {
    Bytes shortened = DemoBytes();
    shortened.resize(63);
    Bytes withZero = DemoBytes();
    // Sets the byte that the load rule fills in for the short file, so the two are equal whatever
    // the demo card's last byte is.
    withZero[63] = 0x00;
    const std::string shortFile = File("short.ocb", shortened);
    const std::string zeroFile = File("zero.ocb", withZero);
    const Outcome outcome = Run({"diff", shortFile, zeroFile});
    // An unknown credit is no difference: the status follows the bytes alone, and the warning goes
    // to stderr, away from the result.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "orva-card: " + shortFile +
                  " holds 63 bytes; a card image has 64: its credit cannot be known.\n");
    EXPECT_EQ(Lines(outcome.out), (std::vector<std::string>{
                                      "No byte differs.", "Old credit: unknown",
                                      "New credit: 922 units = 18.44 dinars", "Change: unknown"}));
    // Now the short file is the new one, so the old credit is known while the new one and the
    // change are not.
    const auto json = nlohmann::json::parse(Run({"diff", "--json", zeroFile, shortFile}).out);
    EXPECT_EQ(json.at("old_credit_units"), 922);
    for (const char* field :
         {"new_credit_units", "new_credit_dinars", "credit_change_units", "credit_change_dinars"}) {
        // at() throws for an absent field, so each must be present with null as its value.
        EXPECT_TRUE(json.at(field).is_null()) << field;
    }
}

TEST_F(CliTest, DiffWithAMissingFileIsAFileError) {
    // PathOf only makes the name; no file is written there.
    const std::string missing = PathOf("missing.ocb");
    const Outcome outcome = Run({"diff", File("a.ocb", DemoBytes()), missing});
    EXPECT_EQ(outcome.status, 4);
    // The first file loads, yet nothing of it may reach stdout once the second fails.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "orva-card: " + missing + ": File not found.\n");
}

} // namespace
} // namespace cli_test
