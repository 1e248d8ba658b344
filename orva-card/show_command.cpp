#include "commands.h"

#include "card_file_input.h"
#include "image_report.h"

#include "reader/card_credit.h"

namespace cli {

int ShowCommand(const Request& request, System& system) {
    const std::string& name = request.files.at(0);
    card::CardImage image;
    std::uint64_t size = 0;
    if (!LoadImage(name, image, size, system.err)) {
        return FileOrPortError;
    }
    const std::int32_t creditUnits = reader::CreditUnitsOf(image);
    if (request.json) {
        Json object = ImageJson(image, creditUnits, name);
        object["size"] = size;
        PrintJson(system.out, object);
    } else {
        PrintGrid(system.out, image, request.view);
        system.out << CreditLine(creditUnits, system.decimalSeparator) << '\n';
    }
    return Success;
}

} // namespace cli
