#pragma once

#include <cstdint>
#include <string>

namespace reader {

// The credit in dinars (CreditDinars) in general decimal form: up to 15 significant digits, no
// trailing zeros, with the given decimal separator.
std::string CreditText(std::int32_t creditUnits, const std::string& decimalSeparator);

std::string CreditLabelText(std::int32_t creditUnits, const std::string& decimalSeparator);

} // namespace reader
