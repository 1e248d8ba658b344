#include "posix/posix_file_features.h"

#include <acl/libacl.h>
#include <attr/libattr.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {

namespace {

// An unprivileged program names an unnamed file through its entry in /proc.
std::string ProcName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

int CreateUnnamedFile(const std::string& folder, mode_t mode) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    struct stat st {};
    if (fd >= 0 && ::stat(ProcName(fd).c_str(), &st) != 0) {
        // Without /proc it could never get a name.
        ::close(fd);
        return -1;
    }
    return fd;
}

int LinkUnnamedFile(int fd, const std::string& name) {
    return ::linkat(AT_FDCWD, ProcName(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

bool CopyAclAndAttributes(int from, int to) {
    // The ACL's entries travel as attributes too; the attribute copy leaves them to the ACL's.
    return ::perm_copy_fd("", from, "", to, nullptr) == 0 &&
           ::attr_copy_fd("", from, "", to, nullptr, nullptr) == 0;
}

} // namespace card
