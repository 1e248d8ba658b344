/*
 * Checks the text made from a count of credit units, where one unit is 0.02 and trailing zeros are
 * dropped. A table covers both separators, a loop compares each count from 0 to 37448 with integer
 * arithmetic, and the last tests cover the global locale and the label around the amount.
 */
#include "reader/credit_text.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

namespace {

struct CreditTextCase {
    std::int32_t units;
    const char* separator;
    const char* text;
};

class CreditTexts : public ::testing::TestWithParam<CreditTextCase> {};

TEST_P(CreditTexts, GeneralDecimalFormWithTheLocaleSeparator) {
    EXPECT_EQ(reader::CreditText(GetParam().units, GetParam().separator), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CreditTexts,
    ::testing::Values(CreditTextCase{0, ".", "0"}, CreditTextCase{1, ".", "0.02"},
                      CreditTextCase{16, ".", "0.32"}, CreditTextCase{50, ".", "1"},
                      CreditTextCase{55, ".", "1.1"}, CreditTextCase{668, ".", "13.36"},
                      CreditTextCase{1000, ".", "20"}, CreditTextCase{4681, ".", "93.62"},
                      CreditTextCase{37448, ".", "748.96"}, CreditTextCase{668, ",", "13,36"},
                      CreditTextCase{16, ",", "0,32"}, CreditTextCase{1000, ",", "20"}),
    [](const auto& info) {
        // Test names must be unique, and 16, 668 and 1000 units occur with both separators, so the
        // suffix tells them apart.
        const bool comma = std::string(info.param.separator) == ",";
        return std::to_string(info.param.units) + (comma ? "UnitsWithComma" : "Units");
    });

TEST(CreditText, EveryReachableValueIsExactToTheHundredth) {
    for (std::int32_t units = 0; units <= 37448; ++units) {
        // Whole hundredths avoid rounding: 55 units are 110, which gives "1" and a fraction of 10,
        // shortened to "1.1". One unit is 2 hundredths and needs the extra zero of "0.02".
        const std::int32_t hundredths = units * 2;
        std::string expected = std::to_string(hundredths / 100);
        const std::int32_t fraction = hundredths % 100;
        if (fraction != 0) {
            expected += fraction % 10 == 0
                            ? "." + std::to_string(fraction / 10)
                            : (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
        }
        ASSERT_EQ(reader::CreditText(units, "."), expected) << units;
    }
}

class CommaDecimals : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

TEST(CreditText, KeepsItsOwnSeparatorWhateverTheProgramLocale) {
    // The new locale owns the facet and deletes it, so there is no delete here.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string text = reader::CreditText(668, ".");
    // Restored before the check, so that later tests run under the old locale whatever the result.
    std::locale::global(previous);
    EXPECT_EQ(text, "13.36");
}

TEST(CreditLabelText, NamesTheCurrency) {
    EXPECT_EQ(reader::CreditLabelText(0, "."), "Ostalo kredita: 0 Dinara");
    EXPECT_EQ(reader::CreditLabelText(37448, ","), "Ostalo kredita: 748,96 Dinara");
}

} // namespace
