#pragma once

#include "card/card_image.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

struct LoadedImage {
    card::CardImage image;
    std::uint64_t size = 0; // the file's
    // None for a file shorter than an image: its credit counter may be made of missing bytes.
    std::optional<std::int32_t> creditUnits;
};

// Loads an image by the window's rule (the first 64 bytes, the rest of a short file left 00)
// and says on err when the file is not 64 bytes long. A file that cannot be read is a Failure.
LoadedImage LoadImage(const std::string& name, std::ostream& err);

} // namespace cli
