#pragma once

// The card layer's inside: for the tests of the file routines only.
#include "file_layer.h"

namespace test_support {

// Counts how often the layer opens the target for writing in place: once to check that the user
// may write it, and once more for a save in place.
inline void CountOpensInPlace(card::FileLayer& files, int& opens) {
    files.openForWritingInPlace = [&opens, open = files.openForWritingInPlace](
                                      const card::SaveTarget& target, card::FileHandle& file) {
        ++opens;
        return open(target, file);
    };
}

} // namespace test_support
