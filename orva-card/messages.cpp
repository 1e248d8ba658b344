#include "messages.h"

#include "card/card_image.h"
#include "card/error_message.h"

namespace cli {

std::string PrintableName(const std::string& name) {
    std::string printable;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            printable += "\\x" + card::HexText(byte);
        } else {
            printable += c;
        }
    }
    return printable;
}

void PrintNote(std::ostream& err, const std::string& text) {
    err << ProgramName << ": " << text << '\n';
}

void PrintError(std::ostream& err, const std::string& text) {
    PrintNote(err, card::ErrorMessage(text));
}

void PrintFileError(std::ostream& err, const std::string& name, const std::string& text) {
    PrintError(err, PrintableName(name) + ": " + text);
}

} // namespace cli
