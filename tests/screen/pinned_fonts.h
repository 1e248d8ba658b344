#pragma once

#include <QString>

// The system's part of the pinned look: where the fonts are, and how the program is made to
// find those fonts alone, on the platform the pictures are taken on.
namespace PinnedFonts {

// The folder of fonts-dejavu-core as the program sees it.
extern const char SystemFolder[];

// Puts a copy of, or a link to, the font file `source` at `target`.
bool Place(const QString& source, const QString& target);

// Makes the fonts in `folder` the only ones Qt finds and picks the platform. Returns an empty
// string, or what went wrong.
QString UseOnly(const QString& folder);

} // namespace PinnedFonts
