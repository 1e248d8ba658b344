/*
 * Checks that an error text gets a full stop when its last character sorts after the full stop,
 * and is otherwise shown as it is.
 */
#include "card/error_message.h"

#include <gtest/gtest.h>

namespace {

struct FullStopCase {
    const char* name;
    const char* text;
    const char* shown;
};

class FullStopRule : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopRule, AddsAFullStopAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(card::ErrorMessage(GetParam().text), GetParam().shown);
}

// The full stop is 0x2E. A dash (0x2D), a bang (0x21) and a space (0x20) sort before it and add
// nothing, while a slash (0x2F) sorts after it. The last byte of the non-ASCII letter is 0xA4,
// which counts as larger only when compared as unsigned. An empty text has no last character and
// stays empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, FullStopRule,
    ::testing::Values(FullStopCase{"DiskFull", "Disk full", "Disk full."},
                      FullStopCase{"IoError", "I/O error 1005", "I/O error 1005."},
                      FullStopCase{"PrivilegedInstruction", "Privileged instruction",
                                   "Privileged instruction."},
                      FullStopCase{"FullStop", "Ends in a stop.", "Ends in a stop."},
                      FullStopCase{"Dash", "Ends in a dash -", "Ends in a dash -"},
                      FullStopCase{"Bang", "Ends in a bang!", "Ends in a bang!"},
                      FullStopCase{"Slash", "Ends in a slash /", "Ends in a slash /."},
                      FullStopCase{"Space", "Ends in a space ", "Ends in a space "},
                      FullStopCase{"LetterOutsideAscii", "Datei \xc3\xa4", "Datei \xc3\xa4."},
                      FullStopCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
