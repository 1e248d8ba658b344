/*
 * Renders a card image and its credit for people and for scripts. In text, CreditAmount does the
 * wording and CreditLine only puts a label before it; in JSON, ImageJson uses the same credit
 * helpers as DiffCommand, and PrintJson writes the result. An empty credit becomes "unknown" in
 * text and null in JSON, so it can't be taken for zero.
 */
#include "image_report.h"

#include "reader/card_credit.h"
#include "reader/credit_text.h"

#include <algorithm>

namespace cli {

namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
    // The subtraction is unsigned, so the comparison must guard it: text longer than width would
    // otherwise wrap round to a huge count of spaces.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Wide enough for the column numbers too.
std::size_t CellWidth(card::CardView view) {
    // The column numbers take two hex digits, so a view with narrower cells still gets two.
    return std::max<std::size_t>(2, card::ViewWidth(view));
}

std::string Units(std::int32_t units) {
    return std::to_string(units) + (units == 1 || units == -1 ? " unit" : " units");
}

} // namespace

void PrintGrid(std::ostream& out, const card::CardImage& image, card::CardView view) {
    const std::size_t width = CellWidth(view);
    out << "   ";
    for (int column = 0; column < 8; ++column) {
        out << ' ' << RightAligned(card::HexText(static_cast<std::uint8_t>(column)), width);
    }
    out << '\n';
    for (int row = 0; row < 8; ++row) {
        out << card::HexText(static_cast<std::uint8_t>(row * 8)) << ':';
        for (int column = 0; column < 8; ++column) {
            // CardBytes starts at 1: row 2, column 3 is offset 19, read from CardBytes[20].
            const std::uint8_t b = image.CardBytes[row * 8 + column + 1];
            out << ' ' << RightAligned(card::ViewText(b, view), width);
        }
        out << '\n';
    }
}

std::string CreditAmount(const Credit& creditUnits, const std::string& decimalSeparator,
                         bool signedChange) {
    if (!creditUnits) {
        return "unknown";
    }
    // A loss needs no sign from here, since to_string in Units writes its own minus; a change of
    // zero gets none.
    const std::string sign = signedChange && *creditUnits > 0 ? "+" : "";
    return sign + Units(*creditUnits) + " = " + sign +
           reader::CreditText(*creditUnits, decimalSeparator) + " dinars";
}

std::string CreditLine(const Credit& creditUnits, const std::string& decimalSeparator) {
    return "Credit: " + CreditAmount(creditUnits, decimalSeparator);
}

Json CreditUnitsJson(const Credit& creditUnits) {
    return creditUnits ? Json(*creditUnits) : Json(nullptr);
}

Json CreditDinarsJson(const Credit& creditUnits) {
    return creditUnits ? Json(reader::CreditDinars(*creditUnits)) : Json(nullptr);
}

Json ImageJson(const card::CardImage& image, const Credit& creditUnits, const std::string& source) {
    Json bytes = Json::array();
    std::string hex;
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes.push_back(image.CardBytes[n]);
        hex += card::HexText(image.CardBytes[n]);
    }
    Json object;
    object["bytes"] = bytes;
    object["hex"] = hex;
    object["credit_units"] = CreditUnitsJson(creditUnits);
    object["credit_dinars"] = CreditDinarsJson(creditUnits);
    object["source"] = source;
    return object;
}

void PrintJson(std::ostream& out, const Json& object) {
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace cli
