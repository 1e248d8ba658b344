/*
 * Checks that each card entry keeps a byte in three matching forms: the number, its binary digits
 * and its hex text. The two store calls fill them from different ends: StoreReadByte is handed
 * digits and value, while StoreLoadedByte makes both texts from the number already in CardBytes.
 * The other tests fix the empty starting state and the numbering from 1 to 64, which each access
 * enforces by ending the program.
 */
#include "card/card_image.h"

#include <gtest/gtest.h>

namespace {

struct ByteTexts {
    std::uint8_t value;
    const char* hex;
    const char* digits;
};

class ByteTextForms : public ::testing::TestWithParam<ByteTexts> {};

TEST_P(ByteTextForms, HexAndBinaryTexts) {
    const ByteTexts& expected = GetParam();
    EXPECT_EQ(card::HexText(expected.value), expected.hex);
    EXPECT_EQ(card::BinaryDigits(expected.value), expected.digits);
}

TEST_P(ByteTextForms, ReadByteKeepsALeadingSpaceLoadedByteDoesNot) {
    const ByteTexts& expected = GetParam();
    card::CardImage image;
    // The stored digits gain one space in front, so 0x5C is kept as " 01011100", nine characters.
    image.StoreReadByte(7, expected.digits, expected.value);
    EXPECT_EQ(image.CardBytes[7], expected.value);
    EXPECT_EQ(image.CardBinText[7], std::string(" ") + expected.digits);
    EXPECT_EQ(image.CardHexText[7], expected.hex);

    // The number has to be set before the call, which gets only the entry. Using entry 7 again
    // also shows that the texts from the read, space included, are replaced.
    image.CardBytes[7] = expected.value;
    image.StoreLoadedByte(7);
    EXPECT_EQ(image.CardBinText[7], expected.digits);
    EXPECT_EQ(image.CardHexText[7], expected.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ByteTextForms,
    ::testing::Values(ByteTexts{0x00, "00", "00000000"}, ByteTexts{0xFF, "FF", "11111111"},
                      ByteTexts{0x5C, "5C", "01011100"}, ByteTexts{0xA5, "A5", "10100101"},
                      ByteTexts{0x0F, "0F", "00001111"}, ByteTexts{0x80, "80", "10000000"},
                      ByteTexts{0x01, "01", "00000001"}, ByteTexts{0x9E, "9E", "10011110"}),
    [](const auto& info) { return std::string("Byte") + info.param.hex; });

TEST(CardImage, StartsAllZeroWithEmptyTexts) {
    const card::CardImage image;
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(image.CardBytes[n], 0);
        EXPECT_EQ(image.CardBinText[n], "");
        EXPECT_EQ(image.CardHexText[n], "");
    }
}

TEST(CardImage, EntriesAreNumberedFromOneAndStayApart) {
    card::CardImage image;
    image.StoreReadByte(1, "00010001", 0x11);
    image.StoreReadByte(64, "01000100", 0x44);
    EXPECT_EQ(image.CardBytes[1], 0x11);
    EXPECT_EQ(image.CardBytes[64], 0x44);
    EXPECT_EQ(image.CardBytes[2], 0);
    EXPECT_EQ(image.CardBytes[63], 0);
    EXPECT_EQ(image.CardHexText[63], "");
}

TEST(CardImageDeathTest, AnEntryOutsideOneToSixtyFourStopsTheProgram) {
    card::CardImage image;
    // Each death statement runs in a child process, so the three can share one image.
    EXPECT_DEATH(image.CardBytes[0] = 1, "entry 0 is outside");
    EXPECT_DEATH(image.StoreLoadedByte(65), "entry 65 is outside");
    EXPECT_DEATH(image.StoreReadByte(-1, "00000000", 0), "entry -1 is outside");
}

} // namespace
