/*
 * Gives a test a scratch folder that lives as long as its TempDir object, and helpers that fill
 * and inspect files by path. The helpers share no state with the class and take paths outside the
 * folder too.
 */
#include "temp_dir.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orva-test-XXXXXX").string();
    // mkdtemp writes a unique name over the six X's in place and creates the folder with mode
    // 0700, which the chmod then widens regardless of the umask.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    ::chmod(pattern.c_str(), 0777);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Folders made read-only by a test must be writable again to be emptied.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored)) {
            ::chmod(entry.path().c_str(), 0777);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still exists here.
    return ::lstat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path) {
    std::filesystem::create_directory(path);
}

std::size_t EntryCount(const std::string& folder) {
    std::error_code ignored;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder, ignored),
                      std::filesystem::directory_iterator()));
}

} // namespace test_support
