#include "card/file_error.h"
#include "file_layer.h"
#include "posix_file_features.h"
#include "posix_spare_names.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace card {

namespace {

// The kernel follows at most this many symbolic links in one name.
constexpr int MaxSymbolicLinks = 40;

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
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
    case ENXIO:
        return FileAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    default:
        return 1000 + error;
    }
}

int Fd(FileHandle file) {
    return static_cast<int>(file);
}

// Opens without ever waiting: O_NONBLOCK keeps a pipe or a device from blocking the open, and
// only a regular file is kept, its status in st. With O_NOFOLLOW, a link in the file's place is
// refused.
int OpenRegular(const std::string& path, int flags, FileHandle& file, struct stat& st) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return (flags & O_NOFOLLOW) != 0 && errno == ELOOP ? FileAccessDenied
                                                           : CodeFor(errno, path);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileAccessDenied;
    }
    file = fd;
    return 0;
}

int OpenForReading(const std::string& path, FileHandle& file, std::uint64_t& size) {
    // A name that is no regular file is refused before it is opened: opening some devices
    // already does something.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return CodeFor(errno, path);
    }
    if (!S_ISREG(st.st_mode)) {
        return FileAccessDenied;
    }
    const int code = OpenRegular(path, O_RDONLY, file, st);
    if (code == 0) {
        size = static_cast<std::uint64_t>(st.st_size);
    }
    return code;
}

// One read or write, tried again when a signal cut it short.
template <typename Transfer> int MoveBytes(Transfer transfer, std::size_t& moved) {
    ssize_t n;
    do {
        n = transfer();
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return CodeFor(errno, std::string());
    }
    moved = static_cast<std::size_t>(n);
    return 0;
}

int Read(FileHandle file, void* buffer, std::size_t count, std::size_t& moved) {
    return MoveBytes([&] { return ::read(Fd(file), buffer, count); }, moved);
}

int Write(FileHandle file, const void* buffer, std::size_t count, std::size_t& moved) {
    return MoveBytes([&] { return ::write(Fd(file), buffer, count); }, moved);
}

int Flush(FileHandle file) {
    return ::fsync(Fd(file)) == 0 ? 0 : CodeFor(errno, std::string());
}

int Close(FileHandle file) {
    return ::close(Fd(file)) == 0 || errno == EINTR ? 0 : CodeFor(errno, std::string());
}

// The kernel's guard against links planted in shared folders (fs.protected_symlinks), kept
// whatever the system's setting, since a save follows the links itself: in a sticky folder that
// everyone may write, only a link of the saver's own or of the folder's owner is followed.
bool MayFollow(const std::string& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (::stat(DirectoryOf(link).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// A name that is a symbolic link saves to the file it points to, so the link stays a link.
int FollowLinks(std::string path, std::string& resolved) {
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = path;
            return 0;
        }
        if (links == MaxSymbolicLinks) {
            return InvalidFilename;
        }
        if (!MayFollow(path, st)) {
            return FileAccessDenied;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length <= 0) {
            return length < 0 ? CodeFor(errno, path) : InvalidFilename;
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
}

int InspectTarget(const std::string& path, SaveTarget& target) {
    if (const int code = FollowLinks(path, target.path); code != 0) {
        return code;
    }
    struct stat st {};
    if (::stat(target.path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            return CodeFor(errno, target.path);
        }
        if (!IsDirectory(DirectoryOf(target.path))) {
            return InvalidFilename;
        }
        target.kind = TargetKind::Missing;
        return 0;
    }
    // The file replaced is the one that opening the name reaches, never another.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino) {
        return FileAccessDenied;
    }
    target.kind = S_ISREG(st.st_mode) ? TargetKind::RegularFile : TargetKind::Other;
    target.device = st.st_dev;
    target.inode = st.st_ino;
    return 0;
}

// Tries short unused names beside path, short so that any name the folder accepts for the
// target leaves room for them, until make (0 or an errno) takes one or fails otherwise.
int WithUnusedNameBeside(const std::string& path,
                         const std::function<int(const std::string&)>& make, std::string& name) {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = DirectoryOf(path) + "/.ocb-";
        for (int k = 0; k < 6; ++k) {
            candidate += Letters[letter(random)];
        }
        const int error = MakeSpareName(candidate, [&] { return make(candidate); });
        if (error == 0) {
            name = candidate;
            return 0;
        }
        if (error != EEXIST) {
            return CodeFor(error, path);
        }
    }
    return CodeFor(EEXIST, path);
}

// A new file with a name, where the file system makes none without one.
int CreateNamedBeside(const std::string& path, mode_t mode, int& fd, std::string& name) {
    return WithUnusedNameBeside(
        path,
        [&](const std::string& candidate) {
            do {
                fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode);
            } while (fd < 0 && errno == EINTR);
            return fd >= 0 ? 0 : errno;
        },
        name);
}

// Gives the new file the old one's owner, group, mode, ACL and attributes; false when the user
// may not, or the system cannot carry them all over exactly.
bool TakeOver(int fd, const std::string& oldPath, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return false;
    }
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    FileHandle source = -1;
    struct stat sourceStatus {};
    if (::fchmod(fd, old.st_mode & 07777) != 0 ||
        OpenRegular(oldPath, O_RDONLY, source, sourceStatus) != 0) {
        return false;
    }
    const bool copied = CopyAclAndAttributes(Fd(source), fd);
    ::close(Fd(source));
    // The kernel drops a set-group-ID bit it does not allow instead of refusing it.
    return copied && ::fstat(fd, &made) == 0 && (made.st_mode & 07777) == (old.st_mode & 07777);
}

int Remove(const std::string& name) {
    const int code = ::unlink(name.c_str()) == 0 ? 0 : CodeFor(errno, name);
    ForgetSpareName(name);
    return code;
}

// A new file can stand in for an existing one only if it gets all the old one had: a file with
// further names would lose them, and one the user cannot give the old owner, group and rights
// would change hands. Such a file is refused here, so that the save writes it in place.
// Until it holds the old file's rights, only its maker may open the new one; it has no name at
// all where the file system allows, and gets one only once it is complete (NameTemporary).
int CreateTemporaryBeside(const SaveTarget& target, FileHandle& file, std::string& name) {
    struct stat old {};
    const bool replacing = target.kind == TargetKind::RegularFile;
    if (replacing) {
        if (::stat(target.path.c_str(), &old) != 0) {
            return CodeFor(errno, target.path);
        }
        if (old.st_nlink > 1) {
            return FileAccessDenied;
        }
    }
    // A new file of its own gets the mode the kernel gives any new file (the umask or the
    // folder's default ACL), no more open meanwhile than it will be: the umask is the whole
    // process's, never to be switched for a moment.
    const mode_t mode = replacing ? 0600 : 0666;
    std::string created;
    int fd = CreateUnnamedFile(DirectoryOf(target.path), mode);
    if (fd < 0) {
        if (const int code = CreateNamedBeside(target.path, mode, fd, created); code != 0) {
            return code;
        }
    }
    if (replacing && !TakeOver(fd, target.path, old)) {
        ::close(fd);
        if (!created.empty()) {
            Remove(created);
        }
        return FileAccessDenied;
    }
    file = fd;
    name = created;
    return 0;
}

int NameTemporary(FileHandle file, const SaveTarget& target, std::string& name) {
    if (!name.empty()) {
        return 0;
    }
    return WithUnusedNameBeside(
        target.path,
        [&](const std::string& candidate) { return LinkUnnamedFile(Fd(file), candidate); }, name);
}

void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The old file goes with the move: no spare is left to remove.
int Replace(const std::string& temporaryName, const SaveTarget& target, std::string&) {
    if (::rename(temporaryName.c_str(), target.path.c_str()) != 0) {
        return CodeFor(errno, target.path);
    }
    ForgetSpareName(temporaryName);
    SyncDirectory(DirectoryOf(target.path));
    return 0;
}

// Only the file inspected: a link or another file moved over its name since, by someone who
// may write the folder, would have the save write a file that the checks never saw.
int OpenForWritingInPlace(const SaveTarget& target, FileHandle& file) {
    struct stat st {};
    FileHandle opened = -1;
    if (const int code = OpenRegular(target.path, O_WRONLY | O_NOFOLLOW, opened, st); code != 0) {
        return code;
    }
    if (st.st_dev != target.device || st.st_ino != target.inode) {
        ::close(Fd(opened));
        return FileAccessDenied;
    }
    file = opened;
    return 0;
}

int Truncate(FileHandle file, std::uint64_t size) {
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? 0 : CodeFor(errno, std::string());
}

} // namespace

const FileLayer& SystemFileLayer() {
    static const FileLayer layer{
        OpenForReading,
        Read,
        Write,
        Flush,
        Close,
        InspectTarget,
        CreateTemporaryBeside,
        NameTemporary,
        Replace,
        Remove,
        OpenForWritingInPlace,
        Truncate,
    };
    return layer;
}

} // namespace card
