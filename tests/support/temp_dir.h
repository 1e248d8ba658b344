#pragma once

#include <string>

namespace test_support {

// A fresh folder that everyone may enter and write, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);
// Names in a folder other than . and ..
std::size_t EntryCount(const std::string& folder);

} // namespace test_support
