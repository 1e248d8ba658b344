#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("orva-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            fs::permissions(folder, fs::perms::all);
            path_ = folder.u8string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Folders made read-only by a test must be writable again to be emptied, and on Windows so
    // must read-only files. Links are left alone: what they point to is not ours.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        const auto status = entry.symlink_status(ignored);
        if (fs::is_directory(status)) {
            fs::permissions(entry.path(), fs::perms::all, ignored);
        } else if (fs::is_regular_file(status)) {
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out << contents;
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(fs::u8path(path), ignored));
}

void MakeFolder(const std::string& path) {
    fs::create_directory(fs::u8path(path));
}

std::size_t EntryCount(const std::string& folder) {
    std::error_code ignored;
    return static_cast<std::size_t>(std::distance(
        fs::directory_iterator(fs::u8path(folder), ignored), fs::directory_iterator()));
}

} // namespace test_support
