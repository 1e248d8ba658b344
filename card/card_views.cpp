/*
 * Produces the text of a byte for each view, either as bare digits or as a padded grid cell. Hex
 * leaves each switch by break, so the last return also ends every function with a value.
 */
#include "card/card_views.h"

namespace card {

std::string ViewText(std::uint8_t b, CardView view) {
    switch (view) {
    case CardView::Binary:
        return BinaryDigits(b);
    case CardView::Decimal:
        return std::to_string(b);
    case CardView::Hex:
        break;
    }
    return HexText(b);
}

std::size_t ViewWidth(CardView view) {
    switch (view) {
    case CardView::Binary:
        return 8;
    case CardView::Decimal:
        return 3;
    case CardView::Hex:
        break;
    }
    return 2;
}

std::string CellText(const CardImage& image, int n, CardView view) {
    switch (view) {
    case CardView::Binary:
        return image.CardBinText[n];
    case CardView::Decimal:
        // Decimal digits are not padded to equal width: 7 gives six spaces and "7".
        return "      " + ViewText(image.CardBytes[n], CardView::Decimal);
    case CardView::Hex:
        break;
    }
    return "       " + image.CardHexText[n];
}

} // namespace card
