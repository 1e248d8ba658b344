/*
 * Saves card images to real files in a temporary folder, loads them back, and makes chosen file
 * operations fail to see what is left behind. A save writes a temporary file and moves it over the
 * target, or writes the target in place where the folder refuses that. A load lays the file's
 * bytes over the image it is given. Failures are staged in a copy of the system's file layer with
 * some functions swapped, before the copy is handed to the save or load. The checks combine error
 * texts, file bytes and the count of folder entries, which would show a leftover temporary file.
 */
#include "card/card_file.h"

#include "card/file_error.h"

// The file layer under the routines, to make it fail on purpose.
#include "file_layer.h"

#include "support/card_samples.h"
#include "support/file_layer_doubles.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using test_support::ErrorTextOf;
using test_support::Exists;
using test_support::ExpectSameImage;
using test_support::ImageBytes;
using test_support::ReadFile;
using test_support::SampleBytes;
using test_support::SampleReadImage;
using test_support::TempDir;
using test_support::WriteFile;

class CardFile : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so the folder starts empty and the entry
    // counts below can be exact.
    TempDir dir;
};

TEST_F(CardFile, SaveThenLoadRestoresTheSameBytes) {
    const card::CardImage saved = SampleReadImage(5);
    card::SaveCardFile(dir.file("card.ocb"), saved);
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(saved));

    card::CardImage loaded;
    EXPECT_EQ(card::LoadCardFile(dir.file("card.ocb"), loaded), 64u);
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(loaded.CardBytes[n], saved.CardBytes[n]);
        // Compared with freshly made digits, not with the saved image's text, which has the
        // leading space of a card read.
        EXPECT_EQ(loaded.CardBinText[n], card::BinaryDigits(saved.CardBytes[n]));
        EXPECT_EQ(loaded.CardHexText[n], saved.CardHexText[n]);
    }
}

TEST_F(CardFile, SaveOfTheStartImageWritesSixtyFourZeroBytes) {
    card::SaveCardFile(dir.file("empty.ocb"), card::CardImage{});
    EXPECT_EQ(ReadFile(dir.file("empty.ocb")), std::string(64, '\0'));
}

// The old file is 36 bytes longer than an image, so a save that wrote over it without cutting it
// would leave a tail. The single entry shows that the temporary file is gone too.
TEST_F(CardFile, SaveReplacesALongerFileAndLeavesNothingElse) {
    WriteFile(dir.file("card.ocb"), SampleBytes(100, 9));
    card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1));
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(1)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

class LoadOfFileSize : public CardFile, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LoadOfFileSize, TakesTheFirstBytesKeepsTheRestAndRewritesEveryText) {
    const std::size_t size = GetParam();
    const std::string contents = SampleBytes(size, 200);
    WriteFile(dir.file("card.ocb"), contents);
    card::CardImage image = SampleReadImage(3);
    // The load changes the image in place, so the bytes it must keep are copied first.
    const card::CardImage before = image;

    // The result is the file's whole size, not the number of bytes stored: 100 for a file of 100
    // bytes, of which 64 are taken.
    EXPECT_EQ(card::LoadCardFile(dir.file("card.ocb"), image), size);

    for (int n = 1; n <= card::CardSize; ++n) {
        const auto offset = static_cast<std::size_t>(n - 1);
        // Entries count from 1 and file bytes from 0. With a file of 63 bytes, entry 63 comes from
        // offset 62, while entry 64 has offset 63, past the end, and keeps its earlier byte.
        const std::uint8_t expected =
            offset < size ? static_cast<std::uint8_t>(contents[offset]) : before.CardBytes[n];
        EXPECT_EQ(image.CardBytes[n], expected) << "entry " << n;
        EXPECT_EQ(image.CardHexText[n], card::HexText(expected)) << "entry " << n;
        // The leading space of the earlier card read is gone from every binary text.
        EXPECT_EQ(image.CardBinText[n], card::BinaryDigits(expected)) << "entry " << n;
    }
}

// An empty file, a single byte, both sides of the exact size, and a file well past it.
INSTANTIATE_TEST_SUITE_P(Sizes, LoadOfFileSize, ::testing::Values(0, 1, 63, 64, 65, 100));

// The cases are built before a test's folder exists, so each holds a function that makes its name
// later, inside the running test.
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
// A plain file stands where the path needs a folder, which has to give the same message as a
// folder that is missing.
std::string FileAsFolder(const TempDir& dir) {
    WriteFile(dir.file("plain"), "x");
    return dir.file("plain/card.ocb");
}
std::string FolderAsFile(const TempDir& dir) {
    test_support::MakeFolder(dir.file("folder.ocb"));
    return dir.file("folder.ocb");
}

// The framework accepts only letters, digits and underscores in these names, and they must differ
// within a suite.
std::string CaseName(const ::testing::TestParamInfo<FileErrorCase>& info) {
    return info.param.name;
}

class LoadErrors : public CardFile, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(LoadErrors, FailWithTheirMessageAndChangeNothing) {
    const std::string name = GetParam().prepare(dir);
    card::CardImage image = SampleReadImage(4);
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(name, image); }), GetParam().message);
    ExpectSameImage(image, SampleReadImage(4));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoadErrors,
    ::testing::Values(FileErrorCase{"MissingFile", "File not found", MissingFile},
                      FileErrorCase{"MissingFolder", "Invalid filename", MissingFolder},
                      FileErrorCase{"FileAsFolder", "Invalid filename", FileAsFolder},
                      FileErrorCase{"FolderAsFile", "File access denied", FolderAsFile}),
    CaseName);

class SaveErrors : public CardFile, public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(SaveErrors, FailWithTheirMessageAndLeaveTheFolderAsItWas) {
    const std::string name = GetParam().prepare(dir);
    // Counted after the preparation, which may itself add an entry: the case with a plain file as
    // folder starts at 1, not 0.
    const std::size_t entries = test_support::EntryCount(dir.path());
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(name, SampleReadImage(1)); }),
              GetParam().message);
    EXPECT_EQ(test_support::EntryCount(dir.path()), entries);
}

// A missing file is no error here, since a save creates it.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveErrors,
    ::testing::Values(FileErrorCase{"MissingFolder", "Invalid filename", MissingFolder},
                      FileErrorCase{"FileAsFolder", "Invalid filename", FileAsFolder},
                      FileErrorCase{"FolderAsFile", "File access denied", FolderAsFile}),
    CaseName);

// A layer whose transfers move some bytes and then fail, as a failing disk or a full one would.
card::FileLayer FailingAfter(std::size_t good, int code) {
    // The count is shared through a pointer because the layer outlives this function and its
    // functions may be copied; all copies must go on from the same total.
    auto moved = std::make_shared<std::size_t>(0);
    card::FileLayer files = card::SystemFileLayer();
    // Moves at most 10 bytes a call and stops exactly at the limit: with 30 allowed, three calls
    // move 10 each and the fourth fails. The subtraction is unsigned, so callers must first check
    // that the limit is not reached, or it would wrap to a huge number.
    const auto allowed = [moved, good](std::size_t count) {
        return std::min<std::size_t>(count, std::min<std::size_t>(10, good - *moved));
    };
    // The original read is captured before the assignment replaces it; calling it through the
    // layer instead would make the function call itself.
    files.read = [=, read = files.read](card::FileHandle file, void* buffer, std::size_t count,
                                        std::size_t& n) {
        if (*moved >= good) {
            return code;
        }
        const int result = read(file, buffer, allowed(count), n);
        *moved += n;
        return result;
    };
    files.write = [=, write = files.write](card::FileHandle file, const void* buffer,
                                           std::size_t count, std::size_t& n) {
        if (*moved >= good) {
            return code;
        }
        const int result = write(file, buffer, allowed(count), n);
        *moved += n;
        return result;
    };
    return files;
}

// A code without a text of its own, so the message shows the number.
constexpr int SomeIoError = 1005;

// The failure comes after 30 of 64 bytes. The image can stay whole only if the load stores nothing
// in it until the reading has succeeded.
TEST_F(CardFile, ReadFailingPartWayChangesNothing) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 7));
    card::CardImage image = SampleReadImage(6);
    EXPECT_EQ(ErrorTextOf([&] {
                  card::LoadCardFile(dir.file("card.ocb"), image, FailingAfter(30, SomeIoError));
              }),
              "I/O error 1005");
    ExpectSameImage(image, SampleReadImage(6));
}

// The disk fills after 20 of 64 bytes. These went to the temporary file, so the old image is still
// complete, and the save has to remove the partial file before it reports the error.
TEST_F(CardFile, WriteFailingPartWayKeepsTheOldFileAndNoTemporaryOne) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 8));
    EXPECT_EQ(ErrorTextOf([&] {
                  card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1),
                                     FailingAfter(20, card::DiskFull));
              }),
              "Disk full");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 8));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(CardFile, WriteThatStopsMovingBytesIsDiskFull) {
    card::FileLayer stuck = card::SystemFileLayer();
    // Success with no bytes moved: a save that just repeated the write until all 64 bytes were out
    // would never end.
    stuck.write = [](card::FileHandle, const void*, std::size_t, std::size_t& moved) {
        moved = 0;
        return 0;
    };
    EXPECT_EQ(
        ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1), stuck); }),
        "Disk full");
    EXPECT_FALSE(Exists(dir.file("card.ocb")));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
}

// Where the folder refuses the new file, or the move over the old one, a file the user may write
// is written in place: from its start, cut to the card's size.
struct FolderRefusal {
    const char* name;
    bool refuseCreate;
    bool refuseReplace;
};

class ClosedFolder : public CardFile, public ::testing::WithParamInterface<FolderRefusal> {
protected:
    card::FileLayer Refusing() const {
        card::FileLayer files = card::SystemFileLayer();
        if (GetParam().refuseCreate) {
            // Refused before a temporary file exists, so there is nothing to clean up.
            files.createTemporaryBeside = [](const card::SaveTarget&, card::FileHandle&,
                                             std::string&) { return int{card::FileAccessDenied}; };
        }
        // Here the temporary file has already been written when the move is refused, so the save
        // must also remove it; the entry counts below check that.
        if (GetParam().refuseReplace) {
            files.replace = [](const std::string&, const card::SaveTarget&, std::string&) {
                return int{card::FileAccessDenied};
            };
        }
        return files;
    }
};

TEST_P(ClosedFolder, AWritableFileIsWrittenInPlace) {
    // 100 bytes before and 64 after, so writing in place has to cut the file as well as overwrite
    // its start.
    WriteFile(dir.file("card.ocb"), SampleBytes(100, 2));
    card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(7), Refusing());
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(7)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

// With no old file to write in place, the folder's refusal stands as the error, and no empty or
// temporary file may remain.
TEST_P(ClosedFolder, ANewFileIsRefused) {
    EXPECT_EQ(ErrorTextOf([&] {
                  card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(7), Refusing());
              }),
              "File access denied");
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ClosedFolder,
                         ::testing::Values(FolderRefusal{"NoNewFile", true, false},
                                           FolderRefusal{"NoMoveOverTheOldFile", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the system keeps the old file under a spare name on the way, a failure to remove that
// spare comes after the new image is in place: it is reported, and nothing is written again.
TEST_F(CardFile, AFailureAfterTheNewImageIsInPlaceIsReportedAndNeverRestartsTheSave) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 4));
    card::FileLayer files = card::SystemFileLayer();
    // The system's own spare where it keeps one, else one made here as it would be.
    auto kept = std::make_shared<std::string>();
    files.replace = [&, kept, replace = files.replace](const std::string& temporary,
                                                       const card::SaveTarget& target,
                                                       std::string& spare) {
        // Read before the move, because afterwards the path holds the new image.
        const std::string old = ReadFile(target.path);
        const int code = replace(temporary, target, spare);
        // Makes the spare by hand where the system's move left none, so the rest of the test runs
        // alike on every system.
        if (code == 0 && spare.empty()) {
            spare = dir.file("spare");
            WriteFile(spare, old);
        }
        *kept = spare;
        return code;
    };
    // Refuses the spare alone; other removals still reach the system. The code is the same one
    // that makes a refused move fall back to writing in place, so the save must tell the two apart
    // by the step that failed.
    files.remove = [kept, remove = files.remove](const std::string& name) {
        return name == *kept ? int{card::FileAccessDenied} : remove(name);
    };
    int inPlace = 0;
    // Wraps the layer last, just before the save, and counts into the local variable, which must
    // outlive the layer's use.
    test_support::CountOpensInPlace(files, inPlace);
    EXPECT_EQ(
        ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(5), files); }),
        "File access denied");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(5)));
    EXPECT_EQ(inPlace, 1) << "only the check that the file may be written";
    // The new card file and the spare that could not be removed.
    EXPECT_EQ(test_support::EntryCount(dir.path()), 2u);
    EXPECT_EQ(ReadFile(*kept), SampleBytes(64, 4)) << "the old image, still in the spare";
}

TEST_F(CardFile, ThousandsOfRandomFilesLoadOverThePreviousImage) {
    std::mt19937 random(64);
    card::CardImage image;
    // Mirrors the start image, whose bytes are all zero, and is carried from run to run just as
    // the image is.
    std::string expected(64, '\0');
    for (int run = 0; run < 3000; ++run) {
        // Sizes run from 0 to 129, so short, exact and overlong files follow one another.
        const std::size_t size = random() % 130;
        std::string contents(size, '\0');
        for (auto& byte : contents) {
            byte = static_cast<char>(random());
        }
        WriteFile(dir.file("fuzz.ocb"), contents);
        card::LoadCardFile(dir.file("fuzz.ocb"), image);
        // Both lengths are the smaller of the size and 64, so the string stays 64 long: 10 bytes
        // replace the first 10 and leave 54, while 100 bytes replace all 64.
        expected.replace(0, std::min<std::size_t>(size, 64), contents, 0, 64);
        ASSERT_EQ(ImageBytes(image), expected) << "run " << run << ", " << size << " bytes";
        // The last entry gets a new byte only from files of 64 bytes or more, yet its text must be
        // right after shorter ones too.
        ASSERT_EQ(image.CardBinText[64], card::BinaryDigits(image.CardBytes[64]));
    }
}

// The size has 64 bits because one case, 5000000000, does not fit in 32.
struct SizeNote {
    std::uint64_t size;
    const char* note;
};

class LoadedSize : public ::testing::TestWithParam<SizeNote> {};

// What a load of a file that is no card image's size did to the image, in the window's words.
TEST_P(LoadedSize, IsTold) {
    EXPECT_EQ(card::LoadedSizeNote(GetParam().size), GetParam().note);
}

// The wording turns at these sizes: one byte held and one byte kept both take the singular, and
// the exact size gives no note at all.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LoadedSize,
    ::testing::Values(SizeNote{0, "The file holds no bytes: nothing changed."},
                      SizeNote{1, "The file holds 1 byte; bytes 2 to 64 are the previous card's."},
                      SizeNote{10,
                               "The file holds 10 bytes; bytes 11 to 64 are the previous card's."},
                      SizeNote{63, "The file holds 63 bytes; byte 64 is the previous card's."},
                      SizeNote{64, ""},
                      SizeNote{65, "The file holds 65 bytes: only its first 64 bytes are a card "
                                   "image."},
                      SizeNote{5000000000, "The file holds 5000000000 bytes: only its first 64 "
                                           "bytes are a card image."}),
    [](const auto& info) { return std::to_string(info.param.size); });

TEST(FileErrorText, KnownCodesHaveTheirTextsOthersTheirNumber) {
    EXPECT_EQ(card::FileErrorText(2), "File not found");
    EXPECT_EQ(card::FileErrorText(3), "Invalid filename");
    EXPECT_EQ(card::FileErrorText(4), "Too many open files");
    EXPECT_EQ(card::FileErrorText(5), "File access denied");
    EXPECT_EQ(card::FileErrorText(100), "Read beyond end of file");
    EXPECT_EQ(card::FileErrorText(101), "Disk full");
    EXPECT_EQ(card::FileErrorText(106), "Invalid numeric input");
    EXPECT_EQ(card::FileErrorText(1005), "I/O error 1005");
    // The error keeps the number it was made from, so callers can test the code and not the text.
    EXPECT_EQ(card::FileError(101).code(), 101);
}

// A system's number that equals one of the routines' codes still means only itself.
TEST(FileErrorText, SystemNumbersAreNeverTheRoutinesCodes) {
    // The number 2 must read "I/O error 2" here, though the routines' own code 2 reads "File not
    // found"; the conversion therefore has to keep system numbers apart from those codes.
    for (const unsigned long number : {2ul, 5ul, 100ul, 101ul, 106ul, 1005ul}) {
        EXPECT_EQ(card::FileErrorText(card::SystemErrorCode(number)),
                  "I/O error " + std::to_string(number));
    }
}

} // namespace
