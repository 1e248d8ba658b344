#include "reader/credit_text.h"

#include "reader/card_credit.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace reader {

std::string CreditText(std::int32_t creditUnits, const std::string& decimalSeparator) {
    const double dinars = CreditDinars(creditUnits);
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
