#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace test_support {

// What the test programs that stand for a board share.

// The 64 bytes of a card image file; throws std::runtime_error, naming the file, for one that
// does not load or is shorter.
std::array<std::uint8_t, 64> ImageInFile(const std::string& path);

// A file that becomes readable on SIGTERM or SIGINT, which are held back for it. Called before
// any thread starts, so that every thread leaves them to this file.
int StopSignals();

} // namespace test_support
