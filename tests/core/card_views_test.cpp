/*
 * Checks the texts a card byte has in the binary, decimal and hex views, over all 256 values. Each
 * ViewCase brings its own way of making the digits, and the parameterized tests hold ViewText,
 * ViewWidth and CellText against it. Cell texts are tried on an image filled by a load and on one
 * filled by a read, because the binary cell differs between the two.
 */
#include "card/card_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using card::CardView;

// Each view's digits worked out another way than the code does.
struct ViewCase {
    const char* name;
    CardView view;
    std::function<std::string(unsigned)> digits;
    // The spaces before the digits in a cell after a load: none in binary, six in decimal, seven
    // in hex.
    const char* cellPadding;
};

std::string Printed(const char* format, unsigned b) {
    char text[8];
    std::snprintf(text, sizeof text, format, b);
    return text;
}

class EveryByte : public ::testing::TestWithParam<ViewCase> {};

TEST_P(EveryByte, ViewTextIsTheByteDigits) {
    const ViewCase& c = GetParam();
    // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255 to 0 and the
    // loop would not end.
    for (unsigned b = 0; b <= 255; ++b) {
        EXPECT_EQ(card::ViewText(static_cast<std::uint8_t>(b), c.view), c.digits(b)) << b;
    }
}

TEST_P(EveryByte, ViewWidthIsTheWidestText) {
    const ViewCase& c = GetParam();
    // The widest texts have 8 digits in binary, 3 in decimal (from 100 up) and 2 in hex.
    std::size_t widest = 0;
    for (unsigned b = 0; b <= 255; ++b) {
        widest = std::max(widest, c.digits(b).size());
    }
    EXPECT_EQ(card::ViewWidth(c.view), widest);
}

// The window's cells after a load and after a read show the same digits as every other view.
TEST_P(EveryByte, WindowCellsHoldTheSameDigits) {
    const ViewCase& c = GetParam();
    for (unsigned b = 0; b <= 255; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        card::CardImage loaded;
        loaded.CardBytes[7] = byte;
        loaded.StoreLoadedByte(7);
        card::CardImage read;
        read.StoreReadByte(64, card::BinaryDigits(byte), byte);

        const std::string digits = c.digits(b);
        EXPECT_EQ(card::CellText(loaded, 7, c.view), c.cellPadding + digits) << b;
        // Only the binary cell depends on how the byte came in: 0x80 is "10000000" after a load
        // and " 10000000" after a read.
        const std::string afterRead = c.view == CardView::Binary ? " " : c.cellPadding;
        EXPECT_EQ(card::CellText(read, 64, c.view), afterRead + digits) << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, EveryByte,
    ::testing::Values(ViewCase{"Binary", CardView::Binary,
                               [](unsigned b) { return std::bitset<8>(b).to_string(); }, ""},
                      ViewCase{"Decimal", CardView::Decimal,
                               [](unsigned b) { return Printed("%u", b); }, "      "},
                      ViewCase{"Hex", CardView::Hex, [](unsigned b) { return Printed("%02X", b); },
                               "       "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellText, BeforeAnyReadOrLoad) {
    const card::CardImage image;
    EXPECT_EQ(card::CellText(image, 1, CardView::Binary), "");
    // Decimal shows a 0 for an untouched entry, while the hex cell below it is padding alone.
    EXPECT_EQ(card::CellText(image, 1, CardView::Decimal), "      0");
    EXPECT_EQ(card::CellText(image, 1, CardView::Hex), "       ");
}

TEST(ViewText, ByteA5) {
    EXPECT_EQ(card::ViewText(0xA5, CardView::Binary), "10100101");
    EXPECT_EQ(card::ViewText(0xA5, CardView::Decimal), "165");
    EXPECT_EQ(card::ViewText(0xA5, CardView::Hex), "A5");
}

} // namespace
