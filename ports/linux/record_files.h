#pragma once

#include <map>
#include <optional>
#include <string>

namespace ports {

// The first line of a file of the kernel's records, without its newline; nothing when the file
// cannot be read or is empty. Read with C stdio: C++ file streams would build the whole C++
// locale on the way to the first window.
std::optional<std::string> FirstLineOf(const std::string& file);

// The entries of folder named prefix and a number, by that number, with their paths.
std::map<long, std::string> NumberedEntries(const std::string& folder, const std::string& prefix);

} // namespace ports
