#include "card_file_input.h"

#include "messages.h"

#include "card/card_file.h"
#include "card/file_error.h"

namespace cli {

namespace {

std::string SizeNote(const std::string& name, std::uint64_t size) {
    return PrintableName(name) + " holds " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") + "; a card image has " +
           std::to_string(card::CardSize);
}

} // namespace

bool LoadImage(const std::string& name, card::CardImage& image, std::uint64_t& size,
               std::ostream& err) {
    try {
        size = card::LoadCardFile(name, image);
    } catch (const card::FileError& error) {
        PrintFileError(err, name, error.what());
        return false;
    }
    if (size < card::CardSize) {
        PrintError(err, SizeNote(name, size));
    } else if (size > card::CardSize) {
        PrintError(err, SizeNote(name, size) + ": the rest is ignored");
    }
    return true;
}

} // namespace cli
