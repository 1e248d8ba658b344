#pragma once

#include "card/card_image.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace cli {

// Loads an image by the window's rule (the first 64 bytes, the rest of a short file left 00)
// and says on err when the file is not 64 bytes long. Returns false after reporting a file error.
bool LoadImage(const std::string& name, card::CardImage& image, std::uint64_t& size,
               std::ostream& err);

} // namespace cli
