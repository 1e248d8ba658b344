#pragma once

#include "card/card_image.h"

#include <cstdint>

namespace reader {

// The credit counter of an image in closed form: card bytes 9 to 13 are octal places, most
// significant first, each digit the byte's count of 0 bits (0 to 8). The read cycle counts the
// same units bit by bit as it clocks the card.
std::int32_t CreditUnitsOf(const card::CardImage& image);

// Two hundredths of a dinar per unit.
double CreditDinars(std::int32_t creditUnits);

} // namespace reader
