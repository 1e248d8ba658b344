#pragma once

#include "card/card_image.h"

#include <cstdint>
#include <string>

namespace card {

// The file operations under the routines, inside this layer; the forms without one use the
// system's own.
struct FileLayer;

// Reads the first CardSize bytes of a regular file (fewer if it is shorter) and only then stores
// them, so a failed load leaves the image as it was. Entries past a short file's end keep their
// bytes; all entries get their texts rewritten. Returns the file's size in bytes. Anything but a
// regular file is refused at once. Throws FileError.
std::uint64_t LoadCardFile(const std::string& path, CardImage& image);
std::uint64_t LoadCardFile(const std::string& path, CardImage& image, const FileLayer& files);

// What a load of a file of size bytes did that a user would not expect: a short file left the
// previous card's bytes past its end, an empty one changed nothing, and a longer one gave only
// its first CardSize bytes. Empty for a file of CardSize bytes.
std::string LoadedSizeNote(std::uint64_t size);

// Writes the CardSize card bytes to a new or an existing regular file: to a new file beside it,
// moved over it once complete on disk, so that a failed save leaves the old file untouched.
// Where a new file would lose something of the old one (owner, group, rights, ACL, attributes,
// links) or the folder allows none, a file the user may write is written in place, which a
// failure may leave changed. Throws FileError.
void SaveCardFile(const std::string& path, const CardImage& image);
void SaveCardFile(const std::string& path, const CardImage& image, const FileLayer& files);

} // namespace card
