#include "messages.h"

#include "card/card_image.h"
#include "card/error_message.h"

#include <algorithm>

namespace cli {

namespace {

// The length of the UTF-8 sequence at name[at] and the character it encodes; 0 where the bytes
// there are no valid UTF-8.
std::size_t DecodeUtf8(const std::string& name, std::size_t at, char32_t& character) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[at + k]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > name.size()) {
        return 0;
    }
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
        character = (character << 6) | (byte(k) & 0x3F);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = character >= shortest[length] && character <= 0x10FFFF &&
                       (character < 0xD800 || character > 0xDFFF);
    return valid ? length : 0;
}

// What a terminal would act on rather than show: the C0 and C1 controls (U+009B alone starts an
// escape sequence), DEL, the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates, which reorder the rest of the line.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string PrintableName(const std::string& name) {
    std::string printable;
    for (std::size_t at = 0; at < name.size();) {
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(name, at, character);
        if (length > 0 && !IsControl(character)) {
            printable.append(name, at, length);
            at += length;
            continue;
        }
        // Each byte of a control character, and each byte that is no UTF-8, as \xNN.
        for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
            printable += "\\x" + card::HexText(static_cast<std::uint8_t>(name[at + k]));
        }
        at += std::max<std::size_t>(length, 1);
    }
    return printable;
}

void PrintNote(std::ostream& err, const std::string& text) {
    err << ProgramName << ": " << text << '\n';
}

void PrintError(std::ostream& err, const std::string& text) {
    PrintNote(err, card::ErrorMessage(text));
}

} // namespace cli
