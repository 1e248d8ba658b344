/*
 * Loads a card image file and works out its credit, turning a file error into the program's
 * failure but only noting an unexpected length on err.
 */
#include "card_file_input.h"

#include "failure.h"
#include "messages.h"

#include "card/card_file.h"
#include "reader/card_credit.h"

namespace cli {

namespace {

std::string SizeNote(const std::string& name, std::uint64_t size) {
    return PrintableName(name) + " holds " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") + "; a card image has " +
           std::to_string(card::CardSize);
}

} // namespace

LoadedImage LoadImage(const std::string& name, std::ostream& err) {
    LoadedImage loaded;
    try {
        loaded.size = card::LoadCardFile(name, loaded.image);
    } catch (const card::FileError& error) {
        throw FileFailure(name, error);
    }
    // A 63-byte file gets this note and no creditUnits; a 65-byte one gets its credit and then the
    // second note.
    if (loaded.size < card::CardSize) {
        PrintError(err, SizeNote(name, loaded.size) + ": its credit cannot be known");
    } else {
        loaded.creditUnits = reader::CreditUnitsOf(loaded.image);
    }
    if (loaded.size > card::CardSize) {
        PrintError(err, SizeNote(name, loaded.size) + ": the rest is ignored");
    }
    return loaded;
}

} // namespace cli
