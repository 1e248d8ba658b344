/*
 * Cuts a 20-character window out of a fixed help text, moving one character per step. Step keeps
 * no state: the caller hands nextPos back in for the next call.
 */
#include "flash_help.h"

namespace FlashHelp {

const std::string HelpText =
    "Levi Klik na [Read Card] za citanje kartice, Desni klik na Tabelu za Open, Save... "
    "zatim [Hex], [Binary], [Decimal] biramo format prikaza podataka iz kartice";
const std::string Prefix = "FlAsH HeLp:  ";

Tick Step(std::int32_t tickerPos) {
    const auto length = static_cast<std::int32_t>(HelpText.size());
    const std::int32_t first = tickerPos < 1 ? 1 : tickerPos;
    // Position 1 shows characters 0 to 19; near the end substr returns fewer, down to one at the
    // last position, after which the text starts over.
    const std::string window =
        first > length ? std::string()
                       : HelpText.substr(static_cast<std::size_t>(first - 1), WindowWidth);
    std::int32_t next = tickerPos + 1;
    if (next > length) {
        next = 1;
    }
    return {Prefix + window, next};
}

} // namespace FlashHelp
