// What a save that replaces a file keeps of it on Linux: its ACL and extended attributes, and
// nobody else can open the new file before it holds the new image and the old file's rights.
#include "card/card_file.h"

#include "support/card_samples.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::ErrorTextOf;
using test_support::ImageBytes;
using test_support::ReadFile;
using test_support::RunUnprivileged;
using test_support::SampleBytes;
using test_support::SampleReadImage;
using test_support::TempDir;
using test_support::WriteFile;

// What a shell command prints; the tools of Debian's acl and attr.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    return text;
}

// The ACL and every attribute of any namespace that root sees, without the file's name.
std::string RightsOf(const std::string& path) {
    return Output("getfacl --omit-header '" + path + "'") +
           Output("getfattr --absolute-names --dump --match=- '" + path + "' | tail -n +2");
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct RightsCase {
    const char* name;
    bool savedByOwner;    // else by root; the file belongs to nobody or to root
    const char* setfattr; // an attribute besides the ACL, as setfattr's options
    bool replaced;        // moved over by a new file, else written in place
};

class SaveOverAFileWithAnAcl : public ::testing::TestWithParam<RightsCase> {
protected:
    TempDir dir;
};

// user:nobody:rw- with a mask of rw-: losing it would lock nobody out and give the group write
// access through the mask. A user.* attribute travels with the new file; a security.* one that
// only root may set cannot, so the file is written in place.
TEST_P(SaveOverAFileWithAnAcl, KeepsTheAclAndEveryAttribute) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of other users and security attributes need root";
    }
    const RightsCase& c = GetParam();
    const std::string name = dir.file("card.ocb");
    WriteFile(name, SampleBytes(64, 1));
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    if (c.savedByOwner) {
        ASSERT_EQ(::chown(name.c_str(), test_support::UnprivilegedId, test_support::UnprivilegedId),
                  0);
    }
    ASSERT_EQ(Output("setfacl -m user:nobody:rw-,mask::rw- '" + name + "' && setfattr " +
                     c.setfattr + " '" + name + "' && echo done"),
              "done\n");
    const std::string before = RightsOf(name);
    ASSERT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
    const ino_t inode = InodeOf(name);

    const auto save = [&] {
        return ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(4)); });
    };
    EXPECT_EQ(c.savedByOwner ? RunUnprivileged(save) : save(), "no error");

    EXPECT_EQ(ReadFile(name), ImageBytes(SampleReadImage(4)));
    EXPECT_EQ(RightsOf(name), before);
    EXPECT_EQ(InodeOf(name) != inode, c.replaced);
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
    // The ACL still does what it did: nobody may write the file, as before.
    EXPECT_EQ(RunUnprivileged([&] {
                  const int fd = ::open(name.c_str(), O_WRONLY);
                  return std::string(fd >= 0 && ::close(fd) == 0 ? "writable" : "refused");
              }),
              "writable");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveOverAFileWithAnAcl,
    ::testing::Values(RightsCase{"RootsFile", false, "-n user.note -v kept", true},
                      RightsCase{"OwnFileOfAUser", true, "-n user.note -v kept", true},
                      RightsCase{"AttributeOnlyRootMaySet", true, "-n security.orva -v kept",
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user watches the folder and opens every name the moment it appears in it. Over many
// saves of a file that only its owner may read, the watcher must never get one open: the new
// file is no more open to others at any time than the old one was.
TEST(NewFileWhileSaved, IsNeverOpenToAWatcherOfTheFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the watcher must be another user than the saver";
    }
    TempDir dir;
    const std::string name = dir.file("card.ocb");
    WriteFile(name, SampleBytes(64, 2));
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
    int ready[2];
    int stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);

    std::string report;
    std::thread watcher([&] {
        report = RunUnprivileged([&] {
            const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            if (events < 0 || ::inotify_add_watch(events, dir.path().c_str(), IN_CREATE) < 0) {
                return std::string("cannot watch the folder");
            }
            ::write(ready[1], "r", 1);
            int created = 0;
            int opened = 0;
            pollfd waits[2] = {{events, POLLIN, 0}, {stop[0], POLLIN, 0}};
            bool stopping = false;
            while (!stopping && ::poll(waits, 2, -1) > 0) {
                // Every save is done before the stop arrives, so the names still queued
                // are read first: the count must not depend on which wakes the poll.
                stopping = (waits[1].revents & POLLIN) != 0;
                alignas(inotify_event) char buffer[4096];
                ssize_t length = 0;
                while ((length = ::read(events, buffer, sizeof buffer)) > 0) {
                    for (ssize_t at = 0; at < length;) {
                        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                        ++created;
                        const int fd = ::open(dir.file(event->name).c_str(), O_RDONLY | O_NONBLOCK);
                        if (fd >= 0) {
                            ++opened;
                            ::close(fd);
                        }
                        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    }
                }
            }
            return std::to_string(created) + " created, " + std::to_string(opened) + " opened";
        });
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    constexpr int Saves = 200;
    for (int k = 0; k < Saves; ++k) {
        card::SaveCardFile(name, SampleReadImage(k));
    }
    ::write(stop[1], "s", 1);
    watcher.join();
    for (const int fd : {ready[0], ready[1], stop[0], stop[1]}) {
        ::close(fd);
    }

    int created = 0;
    int opened = -1;
    ASSERT_EQ(std::sscanf(report.c_str(), "%d created, %d opened", &created, &opened), 2) << report;
    EXPECT_GE(created, Saves) << "the watcher saw too few new names to prove anything";
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ReadFile(name), ImageBytes(SampleReadImage(Saves - 1)));
}

} // namespace
