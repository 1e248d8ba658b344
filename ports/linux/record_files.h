#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// The first line of a file of the kernel's records, without its newline; nothing when the file
// cannot be read or is empty. Read with C stdio: C++ file streams would build the whole C++
// locale on the way to the first window.
std::optional<std::string> FirstLineOf(const std::string& file);

// The names in folder, in the order the system gives them.
std::vector<std::string> EntriesOf(const std::string& folder);

// The entries among names of folder that are named prefix and a number, by that number, with
// their paths.
std::map<long, std::string> NumberedEntries(const std::string& folder, const std::string& prefix,
                                            const std::vector<std::string>& names);
std::map<long, std::string> NumberedEntries(const std::string& folder, const std::string& prefix);

} // namespace ports
