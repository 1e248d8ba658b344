/*
 * Runs the show command on card images written for each test and compares exit status, standard
 * output and standard error with the expected text. The demo card gives fixed results for the
 * grid, its three views, the locale and the JSON form; files of other sizes show how an image is
 * padded or cut to 64 bytes. The last two groups name files that cannot be opened and check the
 * single error line, first its wording, then how control characters in a name are written.
 */
#include "cli_fixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace cli_test {
namespace {

// The row labels are hexadecimal offsets, so the row marked 10 starts at byte 16; eight rows of
// eight make the 64 bytes.
const char DemoGridInHex[] = "    00 01 02 03 04 05 06 07\n"
                             "00: D2 4B 31 07 20 26 5E 9A\n"
                             "08: FF FE C0 F8 FC FF FF FF\n"
                             "10: 11 04 26 A5 3C 00 7E 81\n"
                             "18: FF FF FF FF FF FF FF FF\n"
                             "20: FF FF FF FF FF FF FF FF\n"
                             "28: FF FF FF FF FF FF FF FF\n"
                             "30: FF FF FF FF FF FF FF FF\n"
                             "38: FF FF FF FF FF FF FF FF\n";

TEST_F(CliTest, ShowPrintsTheGridInHexAndTheCredit) {
    const Outcome outcome = Run({"show", File("demo.ocb", DemoBytes())});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, std::string(DemoGridInHex) + "Credit: 922 units = 18.44 dinars\n");
}

// The name ends up in the generated test's name, so within one table it has to be unique and free
// of spaces and dashes.
struct ViewCase {
    const char* name;
    const char* view;
    const char* header;
    const char* row10; // the demo card's bytes 10 to 17
};

class ShowViews : public CliTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ShowViews, CellsRightAlignedUnderTheirColumns) {
    const ViewCase& c = GetParam();
    const Outcome outcome = Run({"show", "--view", c.view, File("demo.ocb", DemoBytes())});
    EXPECT_EQ(outcome.status, 0);
    const auto lines = Lines(outcome.out);
    // A header, eight rows and the credit make ten. This is an ASSERT because lines is indexed up
    // to 9 below, which a shorter output would not allow.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], c.header);
    EXPECT_EQ(lines[3], c.row10);
    EXPECT_EQ(lines[9], "Credit: 922 units = 18.44 dinars");
    for (const auto& line : lines) {
        // The credit line is not part of the grid and has a length of its own; comparing addresses
        // finds it because line refers into lines. The other nine share the header's width: in hex
        // 4 characters of label, 8 cells of 2 and 7 gaps make 27, in binary 4 + 64 + 7 = 75.
        if (&line != &lines.back()) {
            EXPECT_EQ(line.size(), lines[0].size()) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, ShowViews,
    ::testing::Values(
        ViewCase{"Hex", "hex", "    00 01 02 03 04 05 06 07", "10: 11 04 26 A5 3C 00 7E 81"},
        ViewCase{"Decimal", "dec", "     00  01  02  03  04  05  06  07",
                 "10:  17   4  38 165  60   0 126 129"},
        ViewCase{"Binary", "bin",
                 "          00       01       02       03       04       05       06       07",
                 "10: 00010001 00000100 00100110 10100101 00111100 00000000 01111110 10000001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, ShowWritesTheCreditWithTheLocaleSeparator) {
    decimalSeparator = ",";
    const std::string file = File("demo.ocb", DemoBytes());
    EXPECT_EQ(Lines(Run({"show", file}).out).back(), "Credit: 922 units = 18,44 dinars");
    // Scripts get a point whatever the locale.
    EXPECT_NE(Run({"show", "--json", file}).out.find("\"credit_dinars\":18.44"), std::string::npos);
}

TEST_F(CliTest, ShowJsonHasEveryField) {
    const std::string file = File("demo.ocb", DemoBytes());
    const Outcome outcome = Run({"show", "--json", file});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    ASSERT_EQ(Lines(outcome.out).size(), 1u);
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json.at("bytes").get<Bytes>(), DemoBytes());
    // The 48 digits written out are the first 24 bytes and the 80 F are 40 bytes of FF, together
    // 128 digits for 64 bytes.
    EXPECT_EQ(json.at("hex"),
              "D24B310720265E9AFFFEC0F8FCFFFFFF110426A53C007E81" + std::string(80, 'F'));
    EXPECT_EQ(json.at("credit_units"), 922);
    EXPECT_EQ(json.at("credit_dinars"), 18.44);
    EXPECT_EQ(json.at("source"), file);
    EXPECT_EQ(json.at("size"), 64);
    // Counting the keys catches a field that was added without a check above.
    EXPECT_EQ(json.size(), 6u);
}

struct SizeCase {
    const char* name;
    std::size_t size;
    const char* note; // after the file's name on stderr; empty for none
};

class ShowSizes : public CliTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ShowSizes, TakeTheFirst64BytesAndSaySoWhenTheSizeIsOther) {
    const SizeCase& c = GetParam();
    Bytes bytes(c.size);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // Counting up from C0 puts the first 64 bytes between C0 and FF, so none of them is 00 and
        // padding cannot be mistaken for file content. Beyond them the cast wraps: byte 64 becomes
        // 00, byte 99 becomes 23.
        bytes[k] = static_cast<std::uint8_t>(0xC0 + k);
    }
    const std::string file = File("card.ocb", bytes);
    const Outcome outcome = Run({"show", "--json", file});
    EXPECT_EQ(outcome.status, 0);
    // With an empty note stderr must be empty too, without even the program's name. A note is only
    // a warning: the status stays 0 and the JSON is still printed.
    EXPECT_EQ(outcome.err, *c.note ? "orva-card: " + file + c.note + "\n" : "");
    const auto json = nlohmann::json::parse(outcome.out);
    // A file of 10 bytes is expected as C0 to C9 and 54 zeros, one of 100 bytes as C0 to FF with
    // the rest dropped.
    Bytes shown(64, 0x00);
    for (std::size_t k = 0; k < 64 && k < bytes.size(); ++k) {
        shown[k] = bytes[k];
    }
    EXPECT_EQ(json.at("bytes").get<Bytes>(), shown);
    EXPECT_EQ(json.at("size"), c.size);
    // Calling at on a missing key throws, so a short file must still give both credit fields, with
    // null as their value.
    EXPECT_EQ(json.at("credit_units").is_null(), c.size < 64);
    EXPECT_EQ(json.at("credit_dinars").is_null(), c.size < 64);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShowSizes,
    ::testing::Values(
        SizeCase{"Empty", 0, " holds 0 bytes; a card image has 64: its credit cannot be known."},
        SizeCase{"OneByte", 1, " holds 1 byte; a card image has 64: its credit cannot be known."},
        SizeCase{"Short", 10, " holds 10 bytes; a card image has 64: its credit cannot be known."},
        SizeCase{"Exact", 64, ""},
        SizeCase{"Long", 100, " holds 100 bytes; a card image has 64: the rest is ignored."}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing bytes would read as 00, each counting 8: no credit is made up from them, even where
// the file holds the counter's five bytes.
TEST_F(CliTest, ShowOfAShortFileSaysItsCreditCannotBeKnown) {
    // 63 is the nearest miss: a single absent byte is enough to withhold the credit, though the
    // command still succeeds.
    for (const std::size_t size : {0, 13, 63}) {
        Bytes bytes = DemoBytes();
        bytes.resize(size);
        const Outcome outcome = Run({"show", File("short.ocb", bytes)});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(Lines(outcome.out).back(), "Credit: unknown") << size;
    }
}

struct FileErrorCase {
    const char* name;
    const char* file; // inside the test's folder
    const char* text;
};

class ShowFileErrors : public CliTest, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(ShowFileErrors, OneLineWithTheNameAndTheWindowsText) {
    const FileErrorCase& c = GetParam();
    // Made for every case though only the one called Folder opens it; PathOf just gives a path, so
    // the other two find nothing there.
    std::filesystem::create_directory(PathOf("folder.ocb"));
    const std::string file = PathOf(c.file);
    const Outcome outcome = Run({"show", file});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "orva-card: " + file + ": " + c.text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShowFileErrors,
    ::testing::Values(FileErrorCase{"Missing", "missing.ocb", "File not found."},
                      FileErrorCase{"MissingFolder", "nowhere/card.ocb", "Invalid filename."},
                      FileErrorCase{"Folder", "folder.ocb", "File access denied."}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* given;
    const char* shown;
};

class NamesWithControls : public CliTest, public ::testing::WithParamInterface<NameCase> {};

// What a terminal would act on (move the cursor, clear the screen, reverse the line) is shown
// byte by byte instead; letters of any script stay as they are.
TEST_P(NamesWithControls, AreShownEscapedOnOneLine) {
    const Outcome outcome = Run({"show", GetParam().given});
    EXPECT_EQ(outcome.status, 4);
    // Not found, or on Windows, which takes no controls in a name, an invalid one.
    const std::string line = "orva-card: " + std::string(GetParam().shown) + ": ";
    // Given position 0, rfind can match only at the start, so this asks whether the error begins
    // with line.
    EXPECT_EQ(outcome.err.rfind(line, 0), 0u) << outcome.err;
    EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
}

// A hex escape takes in every hex digit after it, so \x9B before 2J and \x85 before b need the
// literal split there. Neighbouring rows mark the border: C2 85, a control character, is escaped
// while C2 A0, the no-break space, stays. Bytes that are not valid UTF-8, such as 9B alone or E2
// 80 without a third byte, are escaped one by one.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesWithControls,
    ::testing::Values(
        NameCase{"LineFeedAndEscape", "bad\nname\x1b[2J.ocb", "bad\\x0Aname\\x1B[2J.ocb"},
        NameCase{"Delete", "a\x7F.ocb", "a\\x7F.ocb"},
        NameCase{"ControlSequenceIntroducer",
                 "a\xC2\x9B"
                 "2J.ocb",
                 "a\\xC2\\x9B"
                 "2J.ocb"},
        NameCase{"NextLine",
                 "a\xC2\x85"
                 "b.ocb",
                 "a\\xC2\\x85"
                 "b.ocb"},
        NameCase{"RightToLeftOverride", "gpj\xE2\x80\xAE.ocb", "gpj\\xE2\\x80\\xAE.ocb"},
        NameCase{"LeftToRightEmbedding",
                 "\xE2\x80\xAA"
                 "a.ocb",
                 "\\xE2\\x80\\xAA"
                 "a.ocb"},
        NameCase{"FirstStrongIsolate", "a\xE2\x81\xA8.ocb", "a\\xE2\\x81\\xA8.ocb"},
        NameCase{"PopDirectionalIsolate", "a\xE2\x81\xA9.ocb", "a\\xE2\\x81\\xA9.ocb"},
        NameCase{"LineSeparator",
                 "a\xE2\x80\xA8"
                 "b.ocb",
                 "a\\xE2\\x80\\xA8"
                 "b.ocb"},
        NameCase{"ALoneByteThatIsNoUtf8",
                 "a\x9B"
                 "2J.ocb",
                 "a\\x9B"
                 "2J.ocb"},
        NameCase{"ATruncatedSequence", "a\xE2\x80.ocb", "a\\xE2\\x80.ocb"},
        NameCase{"LettersOfOtherScripts", "\xC4\x8D\xC5\xA1 \xE6\x97\xA5 \xD7\x90.ocb",
                 "\xC4\x8D\xC5\xA1 \xE6\x97\xA5 \xD7\x90.ocb"},
        NameCase{"NoBreakSpaceAndEmoji", "a\xC2\xA0\xF0\x9F\x92\xB3.ocb",
                 "a\xC2\xA0\xF0\x9F\x92\xB3.ocb"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace cli_test
