/*
 * Reads the credit from five card bytes as a base-8 number, then converts units to dinars at 0.02
 * each.
 */
#include "reader/card_credit.h"

namespace reader {

namespace {

constexpr int FirstCounterEntry = 9;
constexpr int LastCounterEntry = 13;

int ZeroBits(std::uint8_t b) {
    int zeros = 0;
    for (int bit = 0; bit < 8; ++bit) {
        zeros += (b >> bit) & 1 ? 0 : 1;
    }
    return zeros;
}

} // namespace

std::int32_t CreditUnitsOf(const card::CardImage& image) {
    std::int32_t units = 0;
    for (int n = FirstCounterEntry; n <= LastCounterEntry; ++n) {
        // With two zero bits in byte 12, one in byte 13 and none before, 2 * 8 + 1 = 17 units.
        units = units * 8 + ZeroBits(image.CardBytes[n]);
    }
    return units;
}

double CreditDinars(std::int32_t creditUnits) {
    return static_cast<double>(creditUnits) * 2 / 100;
}

} // namespace reader
