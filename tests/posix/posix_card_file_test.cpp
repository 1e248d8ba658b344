// Card files on a POSIX system: permissions, users, links and the kinds of file a name can be.
#include "card/card_file.h"

// The file layer under the routines, to end a save at a chosen step.
#include "file_layer.h"

#include "support/card_samples.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdio>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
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

// GoogleTest builds a new fixture object for each test, so each test starts with its own folder.
// The entry counts below rely on that: a count of 1 means the card alone.
class PosixCardFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PosixCardFile, NewFileGetsTheUsualPermissionsAndAnOldFileKeepsItsOwn) {
    // The umask belongs to the whole process, so the old value is kept and put back before the
    // first ASSERT, which would leave the test early on a failure. With 022 a new file gets 0666 &
    // ~022 = 0644.
    const mode_t mask = ::umask(022);
    card::SaveCardFile(dir.file("new.ocb"), card::CardImage{});
    WriteFile(dir.file("old.ocb"), "x");
    ::chmod(dir.file("old.ocb").c_str(), 0640);
    // The old file's 0640 differs from the 0644 that this umask gives a new file, so the check
    // below can tell a kept mode from a fresh one.
    card::SaveCardFile(dir.file("old.ocb"), card::CardImage{});
    ::umask(mask);

    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.ocb").c_str(), &st), 0);
    // The mask 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so a
    // stray special bit fails the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(dir.file("old.ocb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Runs the action in a child process with the given umask, in which a call of umask() ends the
// process: the umask belongs to every thread, so a save must not switch it even for a moment.
std::string RunWithTheUmaskFixed(mode_t mask, const std::function<std::string()>& action) {
    // A seccomp filter cannot be taken off again, so it has to be put on inside the child. The
    // umask is set first, because the same call after the filter would end the child.
    return test_support::RunWithDeadline(10, [&] {
        ::umask(mask);
        // The filter loads the number of the system call. If it equals __NR_umask the jump skips 0
        // instructions and reaches the kill; otherwise it skips 1 and lands on the allow.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_umask, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        // The kernel wants the number of instructions, not of bytes; here that is 4.
        const sock_fprog program{sizeof filter / sizeof filter[0], filter};
        // Without no_new_privs the kernel lets only a privileged process install a filter, so this
        // call must come first.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            // The text takes the place of the action's result, so the caller's comparison fails
            // and shows the reason.
            return std::string("cannot forbid umask()");
        }
        return action();
    });
}

// Gives the permission bits as four octal digits, such as "0640", or "none" when stat() fails. As
// plain text it can be handed back from a child process, where a failed assertion would not reach
// the parent.
std::string ModeOf(const std::string& path) {
    struct stat st {};
    char mode[8] = "none";
    if (::stat(path.c_str(), &st) == 0) {
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    }
    return mode;
}

TEST_F(PosixCardFile, SavesTakeTheUmaskWithoutSwitchingIt) {
    WriteFile(dir.file("old.ocb"), "x");
    ::chmod(dir.file("old.ocb").c_str(), 0604);
    // The new file should get 0666 & ~027 = 0640. The old file's 0604 would shrink to 0600 if it
    // went through the mask, so reading 0604 afterwards shows that the mode was set whole.
    const std::string result = RunWithTheUmaskFixed(027, [&] {
        card::SaveCardFile(dir.file("new.ocb"), SampleReadImage(1));
        card::SaveCardFile(dir.file("old.ocb"), SampleReadImage(1));
        return ModeOf(dir.file("new.ocb")) + " " + ModeOf(dir.file("old.ocb"));
    });
    EXPECT_EQ(result, "0640 0604");
}

TEST_F(PosixCardFile, SaveThroughASymbolicLinkWritesTheFileItPointsTo) {
    WriteFile(dir.file("target.ocb"), "old");
    // The link holds a relative name, which counts from the folder of the link and not from the
    // working directory. A save that resolves the link itself has to join the two.
    ASSERT_EQ(::symlink("target.ocb", dir.file("link.ocb").c_str()), 0);
    card::SaveCardFile(dir.file("link.ocb"), SampleReadImage(2));
    struct stat st {};
    // lstat() looks at the link itself. stat() would follow it, and could not show whether the
    // save had put a regular file in the link's place.
    ASSERT_EQ(::lstat(dir.file("link.ocb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir.file("target.ocb")), ImageBytes(SampleReadImage(2)));
}

// A link that someone planted in a shared folder (sticky, open to all) for a save to follow.
struct PlantedLink {
    const char* name;
    uid_t linkOwner;
    uid_t saver;       // root or the unprivileged user
    uid_t targetOwner; // the file the link points to, which the saver may write
    bool followed;
};

constexpr uid_t Root = 0;
constexpr uid_t Nobody = test_support::UnprivilegedId;
// Any number other than root's and the unprivileged user's will do: chown takes ids as they are
// and needs no account behind them.
constexpr uid_t AnotherUser = 1001;

class LinkInASharedFolder : public PosixCardFile,
                            public ::testing::WithParamInterface<PlantedLink> {};

// Followed only as the kernel's guard against planted links would follow it (the link is the
// saver's own or the folder owner's), whatever that guard's setting on this machine.
TEST_P(LinkInASharedFolder, IsFollowedOnlyWhenTheSaverOrTheFolderOwnerMadeIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    const PlantedLink& c = GetParam();
    const std::string shared = dir.file("shared");
    const std::string kept = dir.file("kept");
    ::mkdir(shared.c_str(), 0700);
    ::mkdir(kept.c_str(), 0755);
    // mkdir() filters its mode through the umask, which could take the write permission from
    // others. chmod() sets the sticky bit and all the permissions exactly.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(kept + "/card.ocb", SampleBytes(64, 9));
    ASSERT_EQ(::chown((kept + "/card.ocb").c_str(), c.targetOwner, c.targetOwner), 0);
    // Only the owner may write the card, and in each case below the owner is the saver. The card's
    // own permissions therefore never cause the refusal; it can come only from the link.
    ASSERT_EQ(::chmod((kept + "/card.ocb").c_str(), 0644), 0);
    const std::string link = shared + "/card.ocb";
    ASSERT_EQ(::symlink((kept + "/card.ocb").c_str(), link.c_str()), 0);
    // lchown() gives away the link itself. chown() would follow it and change the owner of the
    // card.
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    const auto save = [&] {
        return ErrorTextOf([&] { card::SaveCardFile(link, SampleReadImage(2)); });
    };
    // Root saves straight from the test process; for the other saver the same closure runs with
    // that user's rights. Both ways give the error as text, so the checks are shared.
    const std::string result = c.saver == Root ? save() : RunUnprivileged(save);

    EXPECT_EQ(result, c.followed ? "no error" : "File access denied");
    EXPECT_EQ(ReadFile(kept + "/card.ocb"),
              c.followed ? ImageBytes(SampleReadImage(2)) : SampleBytes(64, 9));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The shared folder holds just the link and the other folder just the card, so a temporary
    // file left behind in either one would show.
    EXPECT_EQ(test_support::EntryCount(shared), 1u);
    EXPECT_EQ(test_support::EntryCount(kept), 1u);
}

// The shared folder belongs to root, as the test runs as root. In the first case the link's owner
// is neither the saver nor root, so even root's save is refused. In the last case the link is
// root's, who owns the folder, so the unprivileged saver follows it.
INSTANTIATE_TEST_SUITE_P(
    Owners, LinkInASharedFolder,
    ::testing::Values(PlantedLink{"ByAUserForRoot", Nobody, Root, Root, false},
                      PlantedLink{"ByAnotherUserForAUser", AnotherUser, Nobody, Nobody, false},
                      PlantedLink{"ByTheSaver", Nobody, Nobody, Nobody, true},
                      PlantedLink{"ByTheFolderOwner", Root, Nobody, Nobody, true}),
    [](const auto& info) { return std::string(info.param.name); });

// link1 -> link2 -> ... -> linkN -> card.ocb
std::string MakeLinkChain(const TempDir& dir, int links) {
    // Each link is made before its target exists, which symlink() allows. For 2 links, link1
    // points to link2 and link2 to card.ocb, so a lookup of link1 passes exactly as many links as
    // were asked for.
    for (int k = 1; k <= links; ++k) {
        const std::string next = k == links ? "card.ocb" : "link" + std::to_string(k + 1);
        ::symlink(next.c_str(), dir.file("link" + std::to_string(k)).c_str());
    }
    return dir.file("link1");
}

TEST_F(PosixCardFile, ASaveFollowsAsManyLinksAsTheKernelDoes) {
    WriteFile(dir.file("card.ocb"), "old");
    // Linux follows at most 40 links in one lookup, so this chain is the longest that still works.
    card::SaveCardFile(MakeLinkChain(dir, 40), SampleReadImage(3));
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(3)));
    card::CardImage image;
    EXPECT_EQ(card::LoadCardFile(dir.file("link1"), image), 64u);
}

TEST_F(PosixCardFile, OneLinkMoreThanTheKernelFollowsIsAnInvalidName) {
    WriteFile(dir.file("card.ocb"), "old");
    // With 41 links the kernel gives up with ELOOP. Save and load must both report it the same
    // way, and a save that follows links by its own count must stop at the same length.
    const std::string name = MakeLinkChain(dir, 41);
    card::CardImage image;
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(3)); }),
              "Invalid filename");
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(name, image); }), "Invalid filename");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), "old");
}

class LongName : public PosixCardFile, public ::testing::WithParamInterface<std::size_t> {};

// The temporary file beside the target must not need a longer name than the target's own.
TEST_P(LongName, AnyNameTheFolderAcceptsCanBeSavedAndLoaded) {
    // The suffix ".ocb" takes 4 of the bytes: for 255 the name is 251 times 'n' plus the suffix,
    // the longest name that common Linux file systems accept.
    const std::string name = dir.file(std::string(GetParam() - 4, 'n') + ".ocb");
    card::SaveCardFile(name, SampleReadImage(4));
    // The first save makes the file and the second replaces it, so both paths meet the long name.
    // The two images differ, so the load shows which save came last.
    card::SaveCardFile(name, SampleReadImage(5));
    card::CardImage image;
    card::LoadCardFile(name, image);
    EXPECT_EQ(ImageBytes(image), ImageBytes(SampleReadImage(5)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName, ::testing::Values(237, 255),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

// Names that are no regular file: opening them could wait for ever or do something.
struct SpecialFile {
    const char* name;
    // The parameter values are built before any test runs, when no test folder exists yet. So each
    // case carries a function, which the test calls with its own folder and which returns the name
    // to open.
    std::string (*make)(const TempDir& dir);
};

std::string Fifo(const TempDir& dir) {
    ::mkfifo(dir.file("fifo").c_str(), 0666);
    return dir.file("fifo");
}
std::string Socket(const TempDir& dir) {
    const std::string path = dir.file("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the array is copied into the zeroed address, so the path always
    // ends in a null.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind() makes the socket's name in the folder, and the name stays after the descriptor is
    // closed. What is left is a socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return path;
}
// The device is the system's own, so nothing is made in the test folder. Writes to it succeed and
// vanish, so a save that opened it would report success with no card stored.
std::string NullDevice(const TempDir&) {
    return "/dev/null";
}
// Every write to this device fails with "no space left", so a save that got as far as writing
// would report a different error from the one expected.
std::string FullDevice(const TempDir&) {
    return "/dev/full";
}
// Makes two entries, the fifo and the link, to show that the kind of file is judged behind a link
// as well.
std::string LinkToFifo(const TempDir& dir) {
    ::symlink(Fifo(dir).c_str(), dir.file("fifo-link").c_str());
    return dir.file("fifo-link");
}

class SpecialFiles : public PosixCardFile, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialFiles, AreRefusedAtOnceByLoadAndChangeNothing) {
    const std::string name = GetParam().make(dir);
    // A plain open of a fifo for reading waits until a writer comes. The deadline turns such a
    // wait into a failed test instead of a test run that hangs.
    const std::string result = test_support::RunWithDeadline(2, [&] {
        card::CardImage image = SampleReadImage(1);
        const std::string error = ErrorTextOf([&] { card::LoadCardFile(name, image); });
        // The image starts out with known content, so a load that clears or fills it before
        // refusing the name adds ", changed". The comparison is made here because the child's copy
        // of the image is not visible to the parent.
        return error + (ImageBytes(image) == ImageBytes(SampleReadImage(1)) ? "" : ", changed");
    });
    EXPECT_EQ(result, "File access denied");
}

TEST_P(SpecialFiles, AreRefusedAtOnceBySave) {
    const std::string name = GetParam().make(dir);
    // Counted after the special file is made, since the number depends on the kind: 0 for the
    // devices, 1 for a fifo or a socket, 2 for the link to a fifo.
    const std::size_t entries = test_support::EntryCount(dir.path());
    const std::string result = test_support::RunWithDeadline(
        2, [&] { return ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(1)); }); });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(test_support::EntryCount(dir.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles,
                         ::testing::Values(SpecialFile{"Fifo", Fifo}, SpecialFile{"Socket", Socket},
                                           SpecialFile{"NullDevice", NullDevice},
                                           SpecialFile{"FullDevice", FullDevice},
                                           SpecialFile{"LinkToFifo", LinkToFifo}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixCardFile, AReadOnlyFileLoadsLikeAnyOther) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 1));
    ::chmod(dir.file("card.ocb").c_str(), 0444);
    // Root may open a file whatever its mode, so the load has to run without root's rights for the
    // mode 0444 to count. It fails if the load asks for write access as well.
    const std::string result = RunUnprivileged([&] {
        card::CardImage image;
        card::LoadCardFile(dir.file("card.ocb"), image);
        return ImageBytes(image);
    });
    EXPECT_EQ(result, SampleBytes(64, 1));
}

TEST_F(PosixCardFile, SaveOverAReadOnlyFileIsRefusedAndTheFileKept) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 3));
    ::chmod(dir.file("card.ocb").c_str(), 0444);
    // Moving a new file over a name needs write permission on the folder, not on the file. The
    // refusal therefore has to come from looking at the old file's own permissions.
    const std::string result = RunUnprivileged([&] {
        return ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1)); });
    });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 3));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(PosixCardFile, SaveOfANewFileIntoAnUnwritableFolderIsRefused) {
    ::mkdir(dir.file("locked").c_str(), 0555);
    const std::string result = RunUnprivileged([&] {
        return ErrorTextOf(
            [&] { card::SaveCardFile(dir.file("locked/card.ocb"), SampleReadImage(1)); });
    });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(test_support::EntryCount(dir.file("locked")), 0u);
}

class FolderOfAnotherUser : public PosixCardFile, public ::testing::WithParamInterface<mode_t> {};

// A file the user may write, in a folder where no new file of theirs may replace it: a closed
// folder, or a sticky one where the file belongs to someone else.
TEST_P(FolderOfAnotherUser, AWritableFileIsSavedInPlace) {
    const std::string folder = dir.file("shared");
    ::mkdir(folder.c_str(), 0700);
    // The card is written while the folder is still open to its owner, and the folder gets its
    // final mode last. In the other order, a test run without root could not create the card in
    // the 0555 folder.
    WriteFile(folder + "/card.ocb", SampleBytes(100, 3));
    ::chmod((folder + "/card.ocb").c_str(), 0666);
    ::chmod(folder.c_str(), GetParam());
    // In the 0555 folder no temporary file can be made. In the 01777 folder one can, but the
    // sticky bit forbids moving it over another user's file. Both cases leave writing the old file
    // in place.
    const std::string result = RunUnprivileged([&] {
        return ErrorTextOf([&] { card::SaveCardFile(folder + "/card.ocb", SampleReadImage(6)); });
    });
    EXPECT_EQ(result, "no error");
    EXPECT_EQ(ReadFile(folder + "/card.ocb"), ImageBytes(SampleReadImage(6)));
    EXPECT_EQ(test_support::EntryCount(folder), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderOfAnotherUser, ::testing::Values(0555, 01777),
                         [](const auto& info) {
                             return info.param == 0555 ? std::string("Closed")
                                                       : std::string("Sticky");
                         });

// Who a saved-over file belongs to, what else names it, and whether a new file replaced it.
struct KeptFile {
    const char* name;
    mode_t folderMode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool secondLink;
    bool replaced; // a new file was moved over it rather than the old one written in place
};

constexpr uid_t Saver = test_support::UnprivilegedId;
constexpr uid_t OtherUser = 1001;
constexpr gid_t SaverGroup = test_support::UnprivilegedId;
constexpr gid_t SharedGroup = 4242; // a supplementary group of the saver

class SaveKeeps : public PosixCardFile, public ::testing::WithParamInterface<KeptFile> {};

// The saver is a member of the shared group. A save loses none of the file's owner, group, mode
// or links; only where a new file could carry all of them is it moved over the old one.
TEST_P(SaveKeeps, TheOwnerGroupModeAndLinksOfTheFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving files to other users needs root";
    }
    const KeptFile& c = GetParam();
    const std::string folder = dir.file("cards");
    const std::string name = folder + "/card.ocb";
    ::mkdir(folder.c_str(), 0700);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    WriteFile(name, SampleBytes(100, 3));
    ASSERT_EQ(::chown(name.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
    // The second name lies outside the card's folder, so the count of 1 for that folder at the end
    // holds in every case.
    if (c.secondLink) {
        ASSERT_EQ(::link(name.c_str(), dir.file("other-name.ocb").c_str()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);

    // A user may give a file only to a group they belong to. Without the membership, a new file
    // for the "OwnFileOfASharedGroup" case could not get the group of the old one.
    const std::string result = test_support::RunUnprivilegedInGroups({SharedGroup}, [&] {
        return ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(6)); });
    });

    EXPECT_EQ(result, "no error");
    struct stat after {};
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_nlink, c.secondLink ? 2u : 1u);
    // Writing in place keeps the inode. A new file gets another inode number, since the old file
    // still holds its own until the move.
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
    EXPECT_EQ(ReadFile(name), ImageBytes(SampleReadImage(6)));
    if (c.secondLink) {
        EXPECT_EQ(ReadFile(dir.file("other-name.ocb")), ImageBytes(SampleReadImage(6)));
    }
    EXPECT_EQ(test_support::EntryCount(folder), 1u);
}

// Another owner's file goes in place because an ordinary user cannot give a new file away. The
// hard-linked one does too: a move would leave the old content under the other name. In the sticky
// folder the saver's own file can still be replaced, as the sticky bit stops only moves over files
// of others.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveKeeps,
    ::testing::Values(
        KeptFile{"OwnFile", 0777, Saver, SaverGroup, 0640, false, true},
        KeptFile{"OwnFileOfASharedGroup", 0777, Saver, SharedGroup, 0660, false, true},
        KeptFile{"GroupSharedFileOfAnotherOwner", 0777, OtherUser, SharedGroup, 0660, false, false},
        KeptFile{"HardLinkedFile", 0777, Saver, SaverGroup, 0644, true, false},
        KeptFile{"OwnFileInAStickyFolder", 01777, Saver, SaverGroup, 0600, false, true},
        KeptFile{"FileOfAnotherOwnerInAStickyFolder", 01777, OtherUser, SharedGroup, 0660, false,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Someone who may write the folder moves something over the card's name while a save of the
// hard-linked card, which goes in place, opens it: at the open that checks the user may write it,
// or at the open that writes it.
struct SwapAtOpen {
    const char* name;
    int open;  // 1: the check, 2: the write in place
    bool link; // a symbolic link to the other file, else the other file itself
};

class NameSwappedAtTheOpen : public PosixCardFile,
                             public ::testing::WithParamInterface<SwapAtOpen> {};

TEST_P(NameSwappedAtTheOpen, IsRefusedAndNeitherFileWritten) {
    const SwapAtOpen& c = GetParam();
    const std::string name = dir.file("card.ocb");
    WriteFile(name, SampleBytes(64, 1));
    // The second name makes the save go in place, and it still leads to the original card once the
    // first name has been moved over.
    ASSERT_EQ(::link(name.c_str(), dir.file("second-name.ocb").c_str()), 0);
    WriteFile(dir.file("other.ocb"), SampleBytes(64, 2));
    const std::string swap = dir.file("swap");
    card::FileLayer files = card::SystemFileLayer();
    int opens = 0;
    // Only this step of the layer is replaced. The original function is copied into the closure
    // before the assignment; reading it from files at the time of the call would make the closure
    // call itself.
    files.openForWritingInPlace = [&, open = files.openForWritingInPlace](
                                      const card::SaveTarget& target, card::FileHandle& file) {
        // The swap happens right before the real open, after whatever the save has already learned
        // about the name. With c.open = 2, the first open still meets the untouched card.
        if (++opens == c.open) {
            // link() and symlink() fail on a name that exists, so the new entry is made under a
            // spare name first. rename() then puts it over the card's name in one step, with no
            // moment at which the name is missing.
            const int made = c.link ? ::symlink("other.ocb", swap.c_str())
                                    : ::link(dir.file("other.ocb").c_str(), swap.c_str());
            if (made != 0 || ::rename(swap.c_str(), name.c_str()) != 0) {
                ADD_FAILURE() << "cannot move something over the card's name";
            }
        }
        return open(target, file);
    };

    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(3), files); }),
              "File access denied");
    // When the swap comes at the check, the save must stop there and never reach the second open.
    // When it comes at the write, the count of 2 shows that the check had passed.
    EXPECT_EQ(opens, c.open);
    EXPECT_EQ(ReadFile(dir.file("other.ocb")), SampleBytes(64, 2));
    EXPECT_EQ(ReadFile(dir.file("second-name.ocb")), SampleBytes(64, 1));
}

INSTANTIATE_TEST_SUITE_P(Swaps, NameSwappedAtTheOpen,
                         ::testing::Values(SwapAtOpen{"LinkAtTheCheck", 1, true},
                                           SwapAtOpen{"FileAtTheCheck", 1, false},
                                           SwapAtOpen{"LinkAtTheWrite", 2, true},
                                           SwapAtOpen{"FileAtTheWrite", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that a signal ends: while the new file is written and pushed to the disk (a slow disk
// is the likely time for a user's Ctrl-C), or just before it is moved over the old one.
struct EndingSignal {
    const char* name;
    int signal;
    bool beforeTheMove; // else while the new file is flushed
};

class SaveEndedBy : public PosixCardFile, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(SaveEndedBy, LeavesTheOldFileAndNoSpareBeside) {
    const EndingSignal& c = GetParam();
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 5));
    card::FileLayer files = card::SystemFileLayer();
    // getpid() is asked at the time of the call, so the signal goes to whichever process runs the
    // save. The signal number is captured by value.
    const auto end = [signal = c.signal] { ::kill(::getpid(), signal); };
    if (c.beforeTheMove) {
        // The signal comes when the new file is finished but not yet moved. The real step still
        // follows, so a save that lived through the signal would replace the card and fail the
        // checks below.
        files.replace = [end, replace = files.replace](const std::string& temporary,
                                                       const card::SaveTarget& target,
                                                       std::string& spare) {
            end();
            return replace(temporary, target, spare);
        };
    } else {
        files.flush = [end, flush = files.flush](card::FileHandle file) {
            end();
            return flush(file);
        };
    }
    EXPECT_TRUE(test_support::EndedBySignal(c.signal, [&] {
        card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(3), files);
    })) << "the save did not end as the signal ends a program";
    // The spare file must be gone although the save never returned, so the clean-up cannot depend
    // on the normal way out of the routine.
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 5));
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveEndedBy,
                         ::testing::Values(EndingSignal{"InterruptWhileFlushing", SIGINT, false},
                                           EndingSignal{"TerminateWhileFlushing", SIGTERM, false},
                                           EndingSignal{"InterruptBeforeTheMove", SIGINT, true},
                                           EndingSignal{"TerminateBeforeTheMove", SIGTERM, true},
                                           EndingSignal{"HangUpBeforeTheMove", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixCardFile, LoadOfAnUnreadableFileIsRefused) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 3));
    ::chmod(dir.file("card.ocb").c_str(), 0200);
    // Mode 0200 gives nobody the right to read, not even the owner, so the result is the same
    // whichever ordinary user owns the file.
    const std::string result = RunUnprivileged([&] {
        card::CardImage image;
        return ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); });
    });
    EXPECT_EQ(result, "File access denied");
}

TEST_F(PosixCardFile, NoFileHandleLeftIsTooManyOpenFiles) {
#ifdef ORVA_SANITIZE
    GTEST_SKIP() << "the sanitizers' own checks need free file descriptors";
#endif
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 3));
    const std::string result = RunUnprivileged([&] {
        // With a limit of 0 no new descriptor can be opened, while those already open go on
        // working. The hard limit drops too, which a process without privileges cannot undo, so
        // this is done inside the action and not in the test itself.
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_NOFILE, &none);
        card::CardImage image;
        // The image that the failed load leaves serves only as something to save; the save has to
        // fail before its content matters.
        return ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); }) + " / " +
               ErrorTextOf([&] { card::SaveCardFile(dir.file("new.ocb"), image); });
    });
    EXPECT_EQ(result, "Too many open files / Too many open files");
}

} // namespace
