/*
 * Compares two card files byte by byte and reports the differing bytes and both credits, as one
 * JSON object or as text. Both images are loaded first, then a single loop gathers the differences
 * in both forms, and request.json picks which one is printed. The exit status tells a script
 * whether the images were equal.
 */
#include "commands.h"

#include "card_file_input.h"
#include "image_report.h"

namespace cli {

namespace {

std::string ByteText(std::uint8_t b) {
    return card::HexText(b) + " " + card::BinaryDigits(b);
}

} // namespace

int DiffCommand(const Request& request, System& system) {
    const LoadedImage oldFile = LoadImage(request.files.at(0), system.err);
    const LoadedImage newFile = LoadImage(request.files.at(1), system.err);
    const card::CardImage& older = oldFile.image;
    const card::CardImage& newer = newFile.image;
    const Credit oldUnits = oldFile.creditUnits;
    const Credit newUnits = newFile.creditUnits;
    // A change exists only when both credits are known: 922 units before and 900 after give -22,
    // while one unknown credit makes the change unknown too.
    const Credit change = oldUnits && newUnits ? Credit(*newUnits - *oldUnits) : std::nullopt;

    Json changed = Json::array();
    std::string lines;
    for (int n = 1; n <= card::CardSize; ++n) {
        const std::uint8_t was = older.CardBytes[n];
        const std::uint8_t is = newer.CardBytes[n];
        if (was != is) {
            // CardBytes counts from 1 but offsets count from 0, so a difference in CardBytes[9] is
            // reported at offset 8.
            const int offset = n - 1;
            changed.push_back(Json{{"offset", offset}, {"old", was}, {"new", is}});
            lines += card::HexText(static_cast<std::uint8_t>(offset)) + ": " + ByteText(was) +
                     " -> " + ByteText(is) + "\n";
        }
    }
    const bool equal = changed.empty();

    if (request.json) {
        Json object;
        object["equal"] = equal;
        object["changed"] = changed;
        object["old_credit_units"] = CreditUnitsJson(oldUnits);
        object["old_credit_dinars"] = CreditDinarsJson(oldUnits);
        object["new_credit_units"] = CreditUnitsJson(newUnits);
        object["new_credit_dinars"] = CreditDinarsJson(newUnits);
        object["credit_change_units"] = CreditUnitsJson(change);
        object["credit_change_dinars"] = CreditDinarsJson(change);
        PrintJson(system.out, object);
    } else {
        const std::string& separator = system.decimalSeparator;
        system.out << (equal ? "No byte differs.\n" : lines)
                   << "Old credit: " << CreditAmount(oldUnits, separator) << '\n'
                   << "New credit: " << CreditAmount(newUnits, separator) << '\n'
                   << "Change: " << CreditAmount(change, separator, true) << '\n';
    }
    return equal ? Success : ImagesDiffer;
}

} // namespace cli
