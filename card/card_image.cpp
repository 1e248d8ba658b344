/*
 * Turns a byte into its hex and binary digits, and uses both to keep the texts of a card image
 * entry in step with its byte.
 */
#include "card/card_image.h"

#include <cstdio>
#include <cstdlib>

namespace card {

const char HexDigits[17] = "0123456789ABCDEF";

void FailBadEntryNumber(int n) {
    std::fprintf(stderr, "card image entry %d is outside 1..%d\n", n, CardSize);
    std::abort();
}

std::string HexText(std::uint8_t b) {
    return {HexDigits[b / 16], HexDigits[b % 16]};
}

std::string BinaryDigits(std::uint8_t b) {
    std::string digits(8, '0');
    for (int bit = 0; bit < 8; ++bit) {
        // The mask starts at the highest bit, so 0x05 gives "00000101".
        if (b & (0x80 >> bit)) {
            digits[static_cast<std::size_t>(bit)] = '1';
        }
    }
    return digits;
}

void CardImage::StoreReadByte(int n, const std::string& digits, std::uint8_t value) {
    // The digits are stored as passed, not derived from value, so the caller must make the two
    // agree.
    CardBinText[n] = " " + digits;
    CardBytes[n] = value;
    CardHexText[n] = HexText(value);
}

void CardImage::StoreLoadedByte(int n) {
    CardHexText[n] = HexText(CardBytes[n]);
    CardBinText[n] = BinaryDigits(CardBytes[n]);
}

} // namespace card
