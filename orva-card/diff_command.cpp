#include "commands.h"

#include "card_file_input.h"
#include "image_report.h"

#include "reader/card_credit.h"

namespace cli {

namespace {

std::string ByteText(std::uint8_t b) {
    return card::HexText(b) + " " + card::BinaryDigits(b);
}

} // namespace

int DiffCommand(const Request& request, System& system) {
    card::CardImage older;
    card::CardImage newer;
    std::uint64_t size = 0;
    if (!LoadImage(request.files.at(0), older, size, system.err) ||
        !LoadImage(request.files.at(1), newer, size, system.err)) {
        return FileOrPortError;
    }
    const std::int32_t oldUnits = reader::CreditUnitsOf(older);
    const std::int32_t newUnits = reader::CreditUnitsOf(newer);

    Json changed = Json::array();
    std::string lines;
    for (int n = 1; n <= card::CardSize; ++n) {
        const std::uint8_t was = older.CardBytes[n];
        const std::uint8_t is = newer.CardBytes[n];
        if (was != is) {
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
        object["old_credit_units"] = oldUnits;
        object["old_credit_dinars"] = reader::CreditDinars(oldUnits);
        object["new_credit_units"] = newUnits;
        object["new_credit_dinars"] = reader::CreditDinars(newUnits);
        object["credit_change_units"] = newUnits - oldUnits;
        object["credit_change_dinars"] = reader::CreditDinars(newUnits - oldUnits);
        PrintJson(system.out, object);
    } else {
        const std::string& separator = system.decimalSeparator;
        system.out << (equal ? "No byte differs.\n" : lines)
                   << "Old credit: " << CreditAmount(oldUnits, separator) << '\n'
                   << "New credit: " << CreditAmount(newUnits, separator) << '\n'
                   << "Change: " << CreditAmount(newUnits - oldUnits, separator, true) << '\n';
    }
    return equal ? Success : ImagesDiffer;
}

} // namespace cli
