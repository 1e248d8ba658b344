/*
 * Reads the small text files and folders in which the kernel keeps its records. FirstLineOf
 * returns one line, EntriesOf a folder's names, and NumberedEntries picks out the names made of a
 * prefix and a number. A folder that cannot be opened looks the same as an empty one.
 */
#include "record_files.h"

#include "card/ascii_text.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>

namespace ports {

std::optional<std::string> FirstLineOf(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) {
        return std::nullopt;
    }
    std::string line;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c = 0;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
    }
    // A blank first line that ends in a newline is still a result, the empty string.
    const bool empty = line.empty() && c == EOF;
    std::fclose(in);
    if (empty) {
        return std::nullopt;
    }
    return line;
}

// With the system's directory calls: std::filesystem would bring in library pages that the
// window never needs.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

std::map<long, std::string> NumberedEntries(const std::string& folder, const std::string& prefix,
                                            const std::vector<std::string>& names) {
    std::map<long, std::string> entries;
    for (const std::string& name : names) {
        // Without the min, substr would throw for a name shorter than prefix.
        const std::string number = name.substr(std::min(name.size(), prefix.size()));
        // At most seven digits fit a long; the map orders by value, so 2 comes before 10.
        if (name.compare(0, prefix.size(), prefix) == 0 && card::AllDigits(number) &&
            number.size() < 8) {
            entries.emplace(std::stol(number), folder + "/" + name);
        }
    }
    return entries;
}

std::map<long, std::string> NumberedEntries(const std::string& folder, const std::string& prefix) {
    return NumberedEntries(folder, prefix, EntriesOf(folder));
}

} // namespace ports
