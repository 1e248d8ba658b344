#include "decimal_separator.h"

#include <clocale>

namespace cli {

std::string LocaleDecimalSeparator() {
    std::string separator = ".";
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && *point != '\0') {
            separator = point;
        }
    }
    // Everything else, the JSON above all, keeps the point.
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

} // namespace cli
