/*
 * Changes case and tests digits by comparing character ranges directly, so the locale plays no
 * part and bytes outside ASCII pass through the case changes untouched and fail the digit tests.
 */
#include "card/ascii_text.h"

#include <algorithm>

namespace card {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool AllDigits(const std::string& text) {
    // all_of is true for an empty range, so emptiness is ruled out first.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool AllHexDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
}

} // namespace card
