#pragma once

#include "card/card_image.h"
#include "card/card_views.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

using Json = nlohmann::ordered_json;

// The image laid out as the window's grid: the column numbers 00 to 07, then eight rows led by
// their offsets, each cell right-aligned in the view's width.
void PrintGrid(std::ostream& out, const card::CardImage& image, card::CardView view);

// A credit in units, where the image can tell it.
using Credit = std::optional<std::int32_t>;

// "922 units = 18.44 dinars", with the given decimal separator; a change shows "+" on a gain;
// "unknown" where the image cannot tell.
std::string CreditAmount(const Credit& creditUnits, const std::string& decimalSeparator,
                         bool signedChange = false);

// "Credit: 922 units = 18.44 dinars"
std::string CreditLine(const Credit& creditUnits, const std::string& decimalSeparator);

// A credit's units and dinars for scripts; null where the image cannot tell.
Json CreditUnitsJson(const Credit& creditUnits);
Json CreditDinarsJson(const Credit& creditUnits);

// The image's fields for scripts: its bytes, as hex digits, and its credit.
Json ImageJson(const card::CardImage& image, const Credit& creditUnits, const std::string& source);

// One JSON object on one line; a name that is no valid UTF-8 gets U+FFFD in place of its bad
// bytes rather than stopping the output.
void PrintJson(std::ostream& out, const Json& object);

} // namespace cli
