// The guest's helper that gives a program file the raw I/O capability, as an administrator's
// `setcap cap_sys_rawio+ep FILE` would: orva-file-capability FILE
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/capability.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orva-file-capability FILE\n");
        return 2;
    }
    const cap_t caps = ::cap_from_text("cap_sys_rawio+ep");
    if (caps == nullptr || ::cap_set_file(argv[1], caps) != 0) {
        std::fprintf(stderr, "orva-file-capability: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    ::cap_free(caps);
    return 0;
}
