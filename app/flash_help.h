#pragma once

#include <cstdint>
#include <string>

// The help line that scrolls through Label4.
namespace FlashHelp {

extern const std::string HelpText;
extern const std::string Prefix;
constexpr int WindowWidth = 20;

struct Tick {
    std::string labelText;
    std::int32_t nextPos;
};

// One step of the ticker from position tickerPos (counted from 1; anything below counts as 1).
Tick Step(std::int32_t tickerPos);

} // namespace FlashHelp
