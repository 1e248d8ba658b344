/*
 * Turns a thrown std::exception into its what() text; other thrown types pass through.
 */
#include "error_text.h"

#include <exception>

namespace test_support {

std::string ErrorTextOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

} // namespace test_support
