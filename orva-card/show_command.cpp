/*
 * Prints one card file's image and credit, as JSON with the file's size or as a grid in the view
 * asked for.
 */
#include "commands.h"

#include "card_file_input.h"
#include "image_report.h"

namespace cli {

int ShowCommand(const Request& request, System& system) {
    // at throws when no file was given.
    const std::string& name = request.files.at(0);
    const LoadedImage loaded = LoadImage(name, system.err);
    if (request.json) {
        Json object = ImageJson(loaded.image, loaded.creditUnits, name);
        object["size"] = loaded.size;
        PrintJson(system.out, object);
    } else {
        PrintGrid(system.out, loaded.image, request.view);
        system.out << CreditLine(loaded.creditUnits, system.decimalSeparator) << '\n';
    }
    return Success;
}

} // namespace cli
