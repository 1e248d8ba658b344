#pragma once

#include <string>

namespace cli {

// The decimal separator of the user's locale, from the environment.
std::string LocaleDecimalSeparator();

} // namespace cli
