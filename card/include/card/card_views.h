#pragma once

#include "card/card_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace card {

// The grid's three ways to show a byte.
enum class CardView { Binary, Decimal, Hex };

// A byte's own digits in a view: eight binary digits, the decimal value, or two hex digits.
// Every program that shows a card byte takes its digits from here.
std::string ViewText(std::uint8_t b, CardView view);

// The widest ViewText of a view, in characters, for laying out a column of them.
std::size_t ViewWidth(CardView view);

// What the window's data cell for entry n holds in a view. Binary is the stored text as it is
// (a leading space after a read, none after a load, empty before either) and Hex the stored
// digits; the leading spaces set the digits off in the window's cells.
std::string CellText(const CardImage& image, int n, CardView view);

} // namespace card
