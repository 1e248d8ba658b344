#pragma once

#include "card_image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace card {

// The byte transfers of the card file routines; tests put failing ones in their place.
struct FileTransfer {
    std::function<ssize_t(int fd, void* buffer, std::size_t count)> read;
    std::function<ssize_t(int fd, const void* buffer, std::size_t count)> write;
};

const FileTransfer& SystemFileTransfer();

// Reads the first CardSize bytes of the file (fewer if it is shorter) and only then stores them,
// so a failed load leaves the image as it was. Entries past a short file's end keep their bytes;
// all entries get their texts rewritten. Returns the file's size in bytes. Throws FileError.
std::uint64_t LoadCardFile(const std::string& path, CardImage& image,
                           const FileTransfer& transfer = SystemFileTransfer());

// Writes the CardSize card bytes. A regular file is replaced only once the new contents are
// complete on disk, so a failed save leaves the old file untouched. Throws FileError.
void SaveCardFile(const std::string& path, const CardImage& image,
                  const FileTransfer& transfer = SystemFileTransfer());

} // namespace card
