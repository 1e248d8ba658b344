#include "card/card_file.h"

#include "card/file_error.h"
#include "file_layer.h"

#include <array>

namespace card {

namespace {

using CardFileBytes = std::array<std::uint8_t, CardSize>;

void Check(int code) {
    if (code != 0) {
        throw FileError(code);
    }
}

// Closes the file when it goes out of use; close() closes it early so its result can be checked.
class OpenFile {
public:
    OpenFile(const FileLayer& files, FileHandle handle) : files_(files), handle_(handle) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (open_) {
            files_.close(handle_);
        }
    }
    FileHandle handle() const { return handle_; }
    void close() {
        open_ = false;
        Check(files_.close(handle_));
    }

private:
    const FileLayer& files_;
    FileHandle handle_;
    bool open_ = true;
};

// Removes the temporary file's name, once it has one, unless the save got as far as moving it
// over the target.
class TemporaryFile {
public:
    TemporaryFile(const FileLayer& files, std::string name)
        : files_(files), name_(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_ && !name_.empty()) {
            files_.remove(name_);
        }
    }
    std::string& name() { return name_; }
    void keep() { kept_ = true; }

private:
    const FileLayer& files_;
    std::string name_;
    bool kept_ = false;
};

void WriteAll(const FileLayer& files, const OpenFile& file, const CardFileBytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        std::size_t moved = 0;
        Check(files.write(file.handle(), bytes.data() + written, bytes.size() - written, moved));
        if (moved == 0) {
            throw FileError(DiskFull);
        }
        written += moved;
    }
}

void WriteInPlace(const FileLayer& files, const SaveTarget& target, const CardFileBytes& bytes) {
    FileHandle handle = 0;
    Check(files.openForWritingInPlace(target, handle));
    OpenFile file(files, handle);
    WriteAll(files, file, bytes);
    Check(files.truncate(file.handle(), bytes.size()));
    Check(files.flush(file.handle()));
    file.close();
}

// Writes the bytes beside the target and moves them over it in one step. Returns false, having
// changed nothing, when no new file may stand in for the target (the folder refuses it, or it
// would lose the target's owner, group, rights or links) or the move over a file of another
// user fails.
bool ReplaceByNewFile(const FileLayer& files, const SaveTarget& target,
                      const CardFileBytes& bytes) {
    FileHandle handle = 0;
    std::string name;
    const int created = files.createTemporaryBeside(target, handle, name);
    if (created == FileAccessDenied && target.kind == TargetKind::RegularFile) {
        return false;
    }
    Check(created);
    TemporaryFile temporary(files, name);
    {
        OpenFile file(files, handle);
        WriteAll(files, file, bytes);
        Check(files.flush(file.handle()));
        Check(files.nameTemporary(file.handle(), target, temporary.name()));
        file.close();
    }
    std::string spare;
    const int replaced = files.replace(temporary.name(), target, spare);
    if (replaced == FileAccessDenied && target.kind == TargetKind::RegularFile) {
        return false;
    }
    Check(replaced);
    temporary.keep();
    // The new image is in place: a failure from here on is reported, never a reason to save
    // again in place.
    if (!spare.empty()) {
        Check(files.remove(spare));
    }
    return true;
}

} // namespace

std::uint64_t LoadCardFile(const std::string& path, CardImage& image, const FileLayer& files) {
    CardFileBytes bytes{};
    std::size_t count = 0;
    std::uint64_t size = 0;
    FileHandle handle = 0;
    Check(files.openForReading(path, handle, size));
    {
        OpenFile file(files, handle);
        while (count < bytes.size()) {
            std::size_t moved = 0;
            Check(files.read(file.handle(), bytes.data() + count, bytes.size() - count, moved));
            if (moved == 0) {
                break;
            }
            count += moved;
        }
        file.close();
    }
    for (int n = 1; n <= CardSize; ++n) {
        if (static_cast<std::size_t>(n) <= count) {
            image.CardBytes[n] = bytes[static_cast<std::size_t>(n - 1)];
        }
        image.StoreLoadedByte(n);
    }
    return size;
}

void SaveCardFile(const std::string& path, const CardImage& image, const FileLayer& files) {
    CardFileBytes bytes{};
    for (int n = 1; n <= CardSize; ++n) {
        bytes[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
    }
    SaveTarget target;
    Check(files.inspectTarget(path, target));
    if (target.kind == TargetKind::Other) {
        throw FileError(FileAccessDenied);
    }
    if (target.kind == TargetKind::RegularFile) {
        // A file the user may not write stays as it is, even where its folder would allow a move.
        FileHandle probe = 0;
        Check(files.openForWritingInPlace(target, probe));
        Check(files.close(probe));
    }
    if (!ReplaceByNewFile(files, target, bytes)) {
        // In place is the only way that keeps the file what it was, without the old file's
        // safety net.
        WriteInPlace(files, target, bytes);
    }
}

std::string LoadedSizeNote(std::uint64_t size) {
    const std::uint64_t card = CardSize;
    const std::string holds =
        "The file holds " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
    if (size == 0) {
        return "The file holds no bytes: nothing changed.";
    }
    if (size + 1 == card) {
        return holds + "; byte " + std::to_string(card) + " is the previous card's.";
    }
    if (size < card) {
        return holds + "; bytes " + std::to_string(size + 1) + " to " + std::to_string(card) +
               " are the previous card's.";
    }
    if (size > card) {
        return holds + ": only its first " + std::to_string(card) + " bytes are a card image.";
    }
    return {};
}

std::uint64_t LoadCardFile(const std::string& path, CardImage& image) {
    return LoadCardFile(path, image, SystemFileLayer());
}

void SaveCardFile(const std::string& path, const CardImage& image) {
    SaveCardFile(path, image, SystemFileLayer());
}

} // namespace card
