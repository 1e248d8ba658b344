#include "card/error_message.h"

namespace card {

std::string ErrorMessage(const std::string& errorText) {
    // Compared as unsigned bytes: a letter outside ASCII sorts after the full stop too.
    if (!errorText.empty() && static_cast<unsigned char>(errorText.back()) > '.') {
        return errorText + '.';
    }
    return errorText;
}

} // namespace card
