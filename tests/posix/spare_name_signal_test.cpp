// A signal that comes the moment a save's new file gets its name. The two system calls that can
// name it are wrapped here, for this program alone, so that the program is sent the signal as
// soon as the call returns, before anything else of the save runs.
#include "card/card_file.h"

#include "support/card_samples.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> signalOnNaming{0};
// Makes the save name its new file as it is created, as on a file system without O_TMPFILE.
std::atomic<bool> noUnnamedFiles{false};

void SignalIfArmed(long result) {
    if (result >= 0 && signalOnNaming.load() != 0) {
        ::kill(::getpid(), signalOnNaming.load());
    }
}

} // namespace

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept {
    const long result = ::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags);
    SignalIfArmed(result);
    return static_cast<int>(result);
}

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    if (noUnnamedFiles.load() && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const long result = ::syscall(SYS_openat, AT_FDCWD, path, flags, mode);
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        SignalIfArmed(result);
    }
    return static_cast<int>(result);
}

namespace {

using test_support::ReadFile;
using test_support::SampleBytes;
using test_support::SampleReadImage;
using test_support::TempDir;
using test_support::WriteFile;

struct Naming {
    const char* name;
    int signal;
    bool unnamedFirst; // made without a name and linked to one, else created with its name
};

class SignalAsTheNewFileIsNamed : public ::testing::TestWithParam<Naming> {
protected:
    TempDir dir;
};

TEST_P(SignalAsTheNewFileIsNamed, EndsTheSaveWithTheOldFileAndNoSpareBeside) {
    const Naming& c = GetParam();
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 5));
    EXPECT_TRUE(test_support::EndedBySignal(c.signal, [&] {
        noUnnamedFiles = !c.unnamedFirst;
        signalOnNaming = c.signal;
        card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(3));
    })) << "the save did not end as the signal ends a program";
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 5));
}

INSTANTIATE_TEST_SUITE_P(Ways, SignalAsTheNewFileIsNamed,
                         ::testing::Values(Naming{"InterruptAsAnUnnamedFileIsLinked", SIGINT, true},
                                           Naming{"TerminateAsAnUnnamedFileIsLinked", SIGTERM,
                                                  true},
                                           Naming{"InterruptAsANamedFileIsCreated", SIGINT, false},
                                           Naming{"HangUpAsANamedFileIsCreated", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
