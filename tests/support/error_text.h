#pragma once

#include <functional>
#include <string>

namespace test_support {

// The text of the error an action raises, or "no error".
std::string ErrorTextOf(const std::function<void()>& action);

} // namespace test_support
