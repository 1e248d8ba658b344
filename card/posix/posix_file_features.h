#pragma once

#include <string>

#include <sys/types.h>

namespace card {

// What a system offers beyond the POSIX calls for replacing a file: Linux's in
// linux/linux_file_features.cpp, none on other systems (other_posix_file_features.cpp).

// A new file in the folder that has no name until LinkUnnamedFile gives it one, so that nobody
// can open it and no name is left behind if the program ends meanwhile. -1 where the system or
// the file system makes no such file, or where it could not be named later.
int CreateUnnamedFile(const std::string& folder, mode_t mode);

// Gives a file of CreateUnnamedFile its first name; 0 or the errno of the failure.
int LinkUnnamedFile(int fd, const std::string& name);

// Gives the file `to` the access ACL and the extended attributes of the file `from`, exactly;
// false where that cannot be done.
bool CopyAclAndAttributes(int from, int to);

} // namespace card
