#pragma once

#include "reader/port_io.h"
#include "reader/read_progress.h"
#include "reader/timing.h"

#include "card/card_image.h"

#include <cstdint>
#include <optional>

namespace reader {

constexpr int CardBits = 512;

// The loop count of the waits that time the card's clock, as both programs read a card.
constexpr std::int32_t DefaultDelayCount = 20000;
// The largest a user may give: the cycle's longest wait, of 100 times the count, stays well
// inside its 32-bit count.
constexpr std::int32_t MaxDelayCount = 1000000;

// Resets the card, clocks out its 512 bits into the image and returns the credit units counted
// from card bytes 9 to 13. The image changes only when every port operation has succeeded: a
// port that fails at any of them leaves it as it was.
std::int32_t ReadCard(PortIo& port, Timing& timing, std::int32_t portBase, std::int32_t delayCount,
                      card::CardImage& image);

// The same read, with each bit told to progress as it is read. Once progress is asked to stop,
// the read ends before its next bit, leaving both lines low as a whole read does: then the image
// stays as it was and there is no credit.
std::optional<std::int32_t> ReadCard(PortIo& port, Timing& timing, std::int32_t portBase,
                                     std::int32_t delayCount, card::CardImage& image,
                                     ReadProgress& progress);

} // namespace reader
