#include "reader/credit_text.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace reader {

std::string CreditText(std::int32_t creditUnits, const std::string& decimalSeparator) {
    const long double dinars = static_cast<long double>(creditUnits) * 2 / 100;
    std::ostringstream out;
    // The classic locale gives a known point to replace, whatever the process locale is.
    out.imbue(std::locale::classic());
    out << std::setprecision(15) << dinars;
    std::string text = out.str();
    const auto point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

std::string CreditLabelText(std::int32_t creditUnits, const std::string& decimalSeparator) {
    return "Ostalo kredita: " + CreditText(creditUnits, decimalSeparator) + " Dinara";
}

} // namespace reader
