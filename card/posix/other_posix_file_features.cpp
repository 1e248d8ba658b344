#include "posix_file_features.h"

#include <cerrno>

namespace card {

// Neither files without a name nor a portable way to copy ACLs: the owner, group and mode that
// the file layer gives a new file are all it keeps of an old one.
int CreateUnnamedFile(const std::string&, mode_t) {
    return -1;
}

int LinkUnnamedFile(int, const std::string&) {
    return EOPNOTSUPP;
}

bool CopyAclAndAttributes(int, int) {
    return true;
}

} // namespace card
