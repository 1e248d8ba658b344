#include "card/card_file.h"

#include "card/file_error.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::ErrorTextOf;
using test_support::Exists;
using test_support::ReadFile;
using test_support::RunUnprivileged;
using test_support::TempDir;
using test_support::WriteFile;

std::string Bytes(std::size_t count, int seed) {
    std::string bytes(count, '\0');
    for (std::size_t k = 0; k < count; ++k) {
        bytes[k] = static_cast<char>((k * 37 + static_cast<std::size_t>(seed)) & 0xFF);
    }
    return bytes;
}

// An image as a card read leaves it: texts with a leading space.
card::CardImage ReadImage(int seed) {
    card::CardImage image;
    for (int n = 1; n <= card::CardSize; ++n) {
        const auto value = static_cast<std::uint8_t>(n * 11 + seed);
        image.StoreReadByte(n, card::BinaryDigits(value), value);
    }
    return image;
}

void ExpectSameImage(const card::CardImage& actual, const card::CardImage& expected) {
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(actual.CardBytes[n], expected.CardBytes[n]) << "entry " << n;
        EXPECT_EQ(actual.CardBinText[n], expected.CardBinText[n]) << "entry " << n;
        EXPECT_EQ(actual.CardHexText[n], expected.CardHexText[n]) << "entry " << n;
    }
}

std::string ImageBytes(const card::CardImage& image) {
    std::string bytes;
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes += static_cast<char>(image.CardBytes[n]);
    }
    return bytes;
}

class CardFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(CardFile, SaveThenLoadRestoresTheSameBytes) {
    const card::CardImage saved = ReadImage(5);
    card::SaveCardFile(dir.file("card.ocb"), saved);
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(saved));

    card::CardImage loaded;
    card::LoadCardFile(dir.file("card.ocb"), loaded);
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(loaded.CardBytes[n], saved.CardBytes[n]);
        EXPECT_EQ(loaded.CardBinText[n], card::BinaryDigits(saved.CardBytes[n]));
        EXPECT_EQ(loaded.CardHexText[n], saved.CardHexText[n]);
    }
}

TEST_F(CardFile, SaveOfTheStartImageWritesSixtyFourZeroBytes) {
    card::SaveCardFile(dir.file("empty.ocb"), card::CardImage{});
    EXPECT_EQ(ReadFile(dir.file("empty.ocb")), std::string(64, '\0'));
}

TEST_F(CardFile, SaveReplacesALongerFileAndLeavesNothingElse) {
    WriteFile(dir.file("card.ocb"), Bytes(100, 9));
    card::SaveCardFile(dir.file("card.ocb"), ReadImage(1));
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(ReadImage(1)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(CardFile, NewFileGetsTheUsualPermissionsAndAnOldFileKeepsItsOwn) {
    const mode_t mask = ::umask(022);
    card::SaveCardFile(dir.file("new.ocb"), card::CardImage{});
    WriteFile(dir.file("old.ocb"), "x");
    ::chmod(dir.file("old.ocb").c_str(), 0640);
    card::SaveCardFile(dir.file("old.ocb"), card::CardImage{});
    ::umask(mask);

    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.ocb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(dir.file("old.ocb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(CardFile, SaveThroughASymbolicLinkWritesTheFileItPointsTo) {
    WriteFile(dir.file("target.ocb"), "old");
    ASSERT_EQ(::symlink("target.ocb", dir.file("link.ocb").c_str()), 0);
    card::SaveCardFile(dir.file("link.ocb"), ReadImage(2));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.ocb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir.file("target.ocb")), ImageBytes(ReadImage(2)));
}

class LoadOfFileSize : public CardFile, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LoadOfFileSize, TakesTheFirstBytesKeepsTheRestAndRewritesEveryText) {
    const std::size_t size = GetParam();
    const std::string contents = Bytes(size, 200);
    WriteFile(dir.file("card.ocb"), contents);
    card::CardImage image = ReadImage(3);
    const card::CardImage before = image;

    EXPECT_EQ(card::LoadCardFile(dir.file("card.ocb"), image), size);

    for (int n = 1; n <= card::CardSize; ++n) {
        const auto offset = static_cast<std::size_t>(n - 1);
        const std::uint8_t expected =
            offset < size ? static_cast<std::uint8_t>(contents[offset]) : before.CardBytes[n];
        EXPECT_EQ(image.CardBytes[n], expected) << "entry " << n;
        EXPECT_EQ(image.CardHexText[n], card::HexText(expected)) << "entry " << n;
        // The leading space of the earlier card read is gone from every binary text.
        EXPECT_EQ(image.CardBinText[n], card::BinaryDigits(expected)) << "entry " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadOfFileSize, ::testing::Values(0, 1, 63, 64, 65, 100));

TEST_F(CardFile, AReadOnlyFileLoadsLikeAnyOther) {
    WriteFile(dir.file("card.ocb"), Bytes(64, 1));
    ::chmod(dir.file("card.ocb").c_str(), 0444);
    const std::string result = RunUnprivileged([&] {
        card::CardImage image;
        card::LoadCardFile(dir.file("card.ocb"), image);
        return ImageBytes(image);
    });
    EXPECT_EQ(result, Bytes(64, 1));
}

struct FileErrorCase {
    const char* name;
    const char* message;
    // Prepares the folder and returns the name to use.
    std::string (*prepare)(const TempDir& dir);
};

std::string MissingFile(const TempDir& dir) {
    return dir.file("missing.ocb");
}
std::string MissingFolder(const TempDir& dir) {
    return dir.file("no-such-folder/card.ocb");
}
std::string FileAsFolder(const TempDir& dir) {
    WriteFile(dir.file("plain"), "x");
    return dir.file("plain/card.ocb");
}
std::string FolderAsFile(const TempDir& dir) {
    ::mkdir(dir.file("folder.ocb").c_str(), 0777);
    return dir.file("folder.ocb");
}

class LoadErrors : public CardFile, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(LoadErrors, FailWithTheirMessageAndChangeNothing) {
    const std::string name = GetParam().prepare(dir);
    card::CardImage image = ReadImage(4);
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(name, image); }), GetParam().message);
    ExpectSameImage(image, ReadImage(4));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoadErrors,
    ::testing::Values(FileErrorCase{"MissingFile", "File not found", MissingFile},
                      FileErrorCase{"MissingFolder", "Invalid filename", MissingFolder},
                      FileErrorCase{"FileAsFolder", "Invalid filename", FileAsFolder},
                      FileErrorCase{"FolderAsFile", "File access denied", FolderAsFile}),
    [](const auto& info) { return std::string(info.param.name); });

class SaveErrors : public CardFile, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(SaveErrors, FailWithTheirMessageAndLeaveTheFolderAsItWas) {
    const std::string name = GetParam().prepare(dir);
    const std::size_t entries = test_support::EntryCount(dir.path());
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(name, ReadImage(1)); }), GetParam().message);
    EXPECT_EQ(test_support::EntryCount(dir.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveErrors,
    ::testing::Values(FileErrorCase{"MissingFolder", "Invalid filename", MissingFolder},
                      FileErrorCase{"FileAsFolder", "Invalid filename", FileAsFolder},
                      FileErrorCase{"FolderAsFile", "File access denied", FolderAsFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardFile, SaveToAFullDiskIsDiskFull) {
    EXPECT_EQ(ErrorTextOf([] { card::SaveCardFile("/dev/full", ReadImage(1)); }), "Disk full");
}

// Transfers that move some bytes and then fail, as a failing disk or a full one would.
card::FileTransfer FailingAfter(std::size_t good, int error) {
    auto moved = std::make_shared<std::size_t>(0);
    card::FileTransfer transfer = card::SystemFileTransfer();
    const auto step = [moved, good, error](std::size_t count) -> ssize_t {
        if (*moved >= good) {
            errno = error;
            return -1;
        }
        const std::size_t n =
            std::min<std::size_t>(count, std::min<std::size_t>(10, good - *moved));
        *moved += n;
        return static_cast<ssize_t>(n);
    };
    transfer.read = [step, read = transfer.read](int fd, void* buffer, std::size_t count) {
        const ssize_t n = step(count);
        return n < 0 ? n : read(fd, buffer, static_cast<std::size_t>(n));
    };
    transfer.write = [step, write = transfer.write](int fd, const void* buffer, std::size_t count) {
        const ssize_t n = step(count);
        return n < 0 ? n : write(fd, buffer, static_cast<std::size_t>(n));
    };
    return transfer;
}

TEST_F(CardFile, ReadFailingPartWayChangesNothing) {
    WriteFile(dir.file("card.ocb"), Bytes(64, 7));
    card::CardImage image = ReadImage(6);
    EXPECT_EQ(ErrorTextOf(
                  [&] { card::LoadCardFile(dir.file("card.ocb"), image, FailingAfter(30, EIO)); }),
              "I/O error " + std::to_string(1000 + EIO));
    ExpectSameImage(image, ReadImage(6));
}

TEST_F(CardFile, WriteFailingPartWayKeepsTheOldFileAndNoTemporaryOne) {
    WriteFile(dir.file("card.ocb"), Bytes(64, 8));
    EXPECT_EQ(ErrorTextOf([&] {
                  card::SaveCardFile(dir.file("card.ocb"), ReadImage(1), FailingAfter(20, ENOSPC));
              }),
              "Disk full");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), Bytes(64, 8));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(CardFile, WriteThatStopsMovingBytesIsDiskFull) {
    card::FileTransfer stuck = card::SystemFileTransfer();
    stuck.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), ReadImage(1), stuck); }),
              "Disk full");
    EXPECT_FALSE(Exists(dir.file("card.ocb")));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
}

TEST_F(CardFile, SaveOverAReadOnlyFileIsRefusedAndTheFileKept) {
    WriteFile(dir.file("card.ocb"), Bytes(64, 3));
    ::chmod(dir.file("card.ocb").c_str(), 0444);
    const std::string result = RunUnprivileged([&] {
        return ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), ReadImage(1)); });
    });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), Bytes(64, 3));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(CardFile, SaveIntoAnUnwritableFolderIsRefused) {
    ::mkdir(dir.file("locked").c_str(), 0555);
    const std::string result = RunUnprivileged([&] {
        return ErrorTextOf([&] { card::SaveCardFile(dir.file("locked/card.ocb"), ReadImage(1)); });
    });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(test_support::EntryCount(dir.file("locked")), 0u);
}

TEST_F(CardFile, LoadOfAnUnreadableFileIsRefused) {
    WriteFile(dir.file("card.ocb"), Bytes(64, 3));
    ::chmod(dir.file("card.ocb").c_str(), 0200);
    const std::string result = RunUnprivileged([&] {
        card::CardImage image;
        return ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); });
    });
    EXPECT_EQ(result, "File access denied");
}

TEST_F(CardFile, NoFileHandleLeftIsTooManyOpenFiles) {
#ifdef ORVA_SANITIZE
    GTEST_SKIP() << "the sanitizers' own checks need free file descriptors";
#endif
    WriteFile(dir.file("card.ocb"), Bytes(64, 3));
    const std::string result = RunUnprivileged([&] {
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_NOFILE, &none);
        card::CardImage image;
        return ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); }) + " / " +
               ErrorTextOf([&] { card::SaveCardFile(dir.file("new.ocb"), image); });
    });
    EXPECT_EQ(result, "Too many open files / Too many open files");
}

TEST_F(CardFile, ThousandsOfRandomFilesLoadOverThePreviousImage) {
    std::mt19937 random(64);
    card::CardImage image;
    std::string expected(64, '\0');
    for (int run = 0; run < 3000; ++run) {
        const std::size_t size = random() % 130;
        std::string contents(size, '\0');
        for (auto& byte : contents) {
            byte = static_cast<char>(random());
        }
        WriteFile(dir.file("fuzz.ocb"), contents);
        card::LoadCardFile(dir.file("fuzz.ocb"), image);
        expected.replace(0, std::min<std::size_t>(size, 64), contents, 0, 64);
        ASSERT_EQ(ImageBytes(image), expected) << "run " << run << ", " << size << " bytes";
        ASSERT_EQ(image.CardBinText[64], card::BinaryDigits(image.CardBytes[64]));
    }
}

TEST(FileErrorText, KnownCodesHaveTheirTextsOthersTheirNumber) {
    EXPECT_EQ(card::FileErrorText(2), "File not found");
    EXPECT_EQ(card::FileErrorText(3), "Invalid filename");
    EXPECT_EQ(card::FileErrorText(4), "Too many open files");
    EXPECT_EQ(card::FileErrorText(5), "File access denied");
    EXPECT_EQ(card::FileErrorText(100), "Read beyond end of file");
    EXPECT_EQ(card::FileErrorText(101), "Disk full");
    EXPECT_EQ(card::FileErrorText(106), "Invalid numeric input");
    EXPECT_EQ(card::FileErrorText(1005), "I/O error 1005");
    EXPECT_EQ(card::FileError(101).code(), 101);
}

} // namespace
