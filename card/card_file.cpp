#include "card_file.h"

#include "file_error.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {

namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns errno into the codes users know: a missing folder is a bad name, not a missing file.
int CodeFor(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return IsDirectory(DirectoryOf(path)) ? FileNotFound : InvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return InvalidFilename;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return FileAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    default:
        return 1000 + error;
    }
}

[[noreturn]] void Fail(int error, const std::string& path) {
    throw FileError(CodeFor(error, path));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now so that the result of close can be checked.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

FileDescriptor OpenOrFail(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(errno, path);
    }
    return FileDescriptor(fd);
}

void CloseOrFail(FileDescriptor& file, const std::string& path) {
    if (file.close() != 0 && errno != EINTR) {
        Fail(errno, path);
    }
}

void WriteAllOrFail(const FileDescriptor& file, const std::uint8_t* bytes, std::size_t count,
                    const FileTransfer& transfer, const std::string& path) {
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = transfer.write(file.get(), bytes + written, count - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            Fail(errno, path);
        }
        if (n == 0) {
            throw FileError(DiskFull);
        }
        written += static_cast<std::size_t>(n);
    }
}

// A name that is a symbolic link saves to the file it points to, so the link stays a link.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0) {
            Fail(errno, path);
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    Fail(ELOOP, path);
}

void WriteInPlace(const std::string& path, const std::uint8_t* bytes, std::size_t count,
                  const FileTransfer& transfer) {
    FileDescriptor file = OpenOrFail(path, O_WRONLY | O_TRUNC);
    WriteAllOrFail(file, bytes, count, transfer, path);
    CloseOrFail(file, path);
}

std::string TemporaryNameBeside(const std::string& path, unsigned attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return DirectoryOf(path) + "/." + BaseNameOf(path) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(ticks % 1000000) + "-" + std::to_string(attempt) + ".tmp";
}

// Removes the temporary file unless the save got as far as renaming it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) {
            ::unlink(name_.c_str());
        }
    }
    const std::string& name() const { return name_; }
    void keep() { kept_ = true; }

private:
    std::string name_;
    bool kept_ = false;
};

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void ReplaceRegularFile(const std::string& path, const struct stat* existing,
                        const std::uint8_t* bytes, std::size_t count,
                        const FileTransfer& transfer) {
    int fd = -1;
    std::string name;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        name = TemporaryNameBeside(path, attempt);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            Fail(errno, path);
        }
    }
    FileDescriptor file(fd);
    TemporaryFile temporary(name);
    if (existing != nullptr) {
        if (::fchown(file.get(), existing->st_uid, existing->st_gid) != 0) {
            // Only the owner's rights allow this; the saved file then becomes the user's own.
        }
        if (::fchmod(file.get(), existing->st_mode & 07777) != 0) {
            Fail(errno, path);
        }
    }
    WriteAllOrFail(file, bytes, count, transfer, path);
    if (::fsync(file.get()) != 0) {
        Fail(errno, path);
    }
    CloseOrFail(file, path);
    if (::rename(temporary.name().c_str(), path.c_str()) != 0) {
        Fail(errno, path);
    }
    temporary.keep();
    SyncDirectory(DirectoryOf(path));
}

} // namespace

const FileTransfer& SystemFileTransfer() {
    static const FileTransfer transfer{
        [](int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); },
        [](int fd, const void* buffer, std::size_t count) { return ::write(fd, buffer, count); },
    };
    return transfer;
}

std::uint64_t LoadCardFile(const std::string& path, CardImage& image,
                           const FileTransfer& transfer) {
    std::array<std::uint8_t, CardSize> bytes{};
    std::size_t count = 0;
    std::uint64_t size = 0;
    {
        FileDescriptor file = OpenOrFail(path, O_RDONLY);
        struct stat st {};
        if (::fstat(file.get(), &st) != 0) {
            Fail(errno, path);
        }
        if (S_ISDIR(st.st_mode)) {
            throw FileError(FileAccessDenied);
        }
        size = static_cast<std::uint64_t>(st.st_size);
        while (count < bytes.size()) {
            const ssize_t n = transfer.read(file.get(), bytes.data() + count, bytes.size() - count);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                Fail(errno, path);
            }
            if (n == 0) {
                break;
            }
            count += static_cast<std::size_t>(n);
        }
        CloseOrFail(file, path);
    }
    for (int n = 1; n <= CardSize; ++n) {
        if (static_cast<std::size_t>(n) <= count) {
            image.CardBytes[n] = bytes[static_cast<std::size_t>(n - 1)];
        }
        image.StoreLoadedByte(n);
    }
    return size;
}

void SaveCardFile(const std::string& chosenPath, const CardImage& image,
                  const FileTransfer& transfer) {
    std::array<std::uint8_t, CardSize> bytes{};
    for (int n = 1; n <= CardSize; ++n) {
        bytes[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
    }
    const std::string path = FollowLinks(chosenPath);

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            Fail(errno, path);
        }
        if (!IsDirectory(DirectoryOf(path))) {
            throw FileError(InvalidFilename);
        }
        ReplaceRegularFile(path, nullptr, bytes.data(), bytes.size(), transfer);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        throw FileError(FileAccessDenied);
    }
    if (!S_ISREG(st.st_mode)) {
        // A device or a pipe cannot be replaced by renaming; write to it as it is.
        WriteInPlace(path, bytes.data(), bytes.size(), transfer);
        return;
    }
    // A file the user may not write stays as it is, even though its folder would allow a rename.
    FileDescriptor probe = OpenOrFail(path, O_WRONLY);
    CloseOrFail(probe, path);
    ReplaceRegularFile(path, &st, bytes.data(), bytes.size(), transfer);
}

} // namespace card
