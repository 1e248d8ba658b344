// Card files on Windows: wide names, attributes, read-only and locked files, devices.
#include "card/card_file.h"
#include "card/file_error.h"
#include "card/windows_file_error.h"

#include "support/card_samples.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>

namespace {

using test_support::ErrorTextOf;
using test_support::ExpectSameImage;
using test_support::ImageBytes;
using test_support::ReadFile;
using test_support::SampleBytes;
using test_support::SampleReadImage;
using test_support::TempDir;
using test_support::WriteFile;

std::wstring Wide(const std::string& name) {
    return std::filesystem::u8path(name).wstring();
}

DWORD AttributesOf(const std::string& name) {
    return ::GetFileAttributesW(Wide(name).c_str());
}

class WindowsCardFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WindowsCardFile, ANameWithLettersOutsideTheAnsiCodePageSavesAndLoads) {
    const std::string name =
        "Karte \xC3\xA4\xC3\xB6\xC3\xBC \xC4\x8D\xC5\xA1 \xE6\x97\xA5\xE6\x9C\xAC.ocb";
    card::SaveCardFile(dir.file(name), SampleReadImage(3));

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Wide(dir.path()))) {
        names.push_back(entry.path().filename().u8string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
    card::CardImage loaded;
    EXPECT_EQ(card::LoadCardFile(dir.file(name), loaded), 64u);
    EXPECT_EQ(ImageBytes(loaded), ImageBytes(SampleReadImage(3)));
}

TEST_F(WindowsCardFile, ANameThatIsNoUtf8IsAnInvalidFilename) {
    const std::string name = dir.file("card-\xFF\xFE.ocb");
    card::CardImage image = SampleReadImage(1);
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(name, image); }), "Invalid filename");
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(name, image); }), "Invalid filename");
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
}

TEST_F(WindowsCardFile, BackslashesSeparateFoldersAndNoTemporaryFileIsLeft) {
    std::string name = dir.file("card.ocb");
    std::replace(name.begin(), name.end(), '/', '\\');
    WriteFile(name, SampleBytes(64, 4));
    card::SaveCardFile(name, SampleReadImage(2));
    EXPECT_EQ(ReadFile(name), ImageBytes(SampleReadImage(2)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(WindowsCardFile, AReadOnlyFileIsRefusedAndKeptButLoads) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 3));
    ASSERT_TRUE(::SetFileAttributesW(Wide(dir.file("card.ocb")).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1)); }),
              "File access denied");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 3));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
    EXPECT_NE(AttributesOf(dir.file("card.ocb")) & FILE_ATTRIBUTE_READONLY, 0u);

    card::CardImage loaded;
    card::LoadCardFile(dir.file("card.ocb"), loaded);
    EXPECT_EQ(ImageBytes(loaded), SampleBytes(64, 3));
}

TEST_F(WindowsCardFile, AFileThatAnotherProgramHoldsIsAnErrorAndStaysIntact) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 5));
    const HANDLE held = ::CreateFileW(Wide(dir.file("card.ocb")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    card::CardImage image = SampleReadImage(6);
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), image); }),
              "I/O error 32");
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); }),
              "I/O error 32");
    ::CloseHandle(held);
    ExpectSameImage(image, SampleReadImage(6));
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 5));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(WindowsCardFile, AReplacedFileKeepsItsAttributesAndANewFileGetsNone) {
    WriteFile(dir.file("old.ocb"), SampleBytes(100, 1));
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(Wide(dir.file("old.ocb")).c_str(), attributes));
    card::SaveCardFile(dir.file("old.ocb"), SampleReadImage(4));
    card::SaveCardFile(dir.file("new.ocb"), SampleReadImage(5));

    EXPECT_EQ(ReadFile(dir.file("old.ocb")), ImageBytes(SampleReadImage(4)));
    EXPECT_EQ(AttributesOf(dir.file("old.ocb")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              DWORD{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(AttributesOf(dir.file("new.ocb")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              0u);
    EXPECT_EQ(test_support::EntryCount(dir.path()), 2u);
}

TEST_F(WindowsCardFile, ANameWithoutAFolderIsInTheCurrentOne) {
    std::wstring previous(MAX_PATH, L'\0');
    previous.resize(::GetCurrentDirectoryW(MAX_PATH, previous.data()));
    ASSERT_TRUE(::SetCurrentDirectoryW(Wide(dir.path()).c_str()));
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 2));
    card::SaveCardFile("card.ocb", SampleReadImage(8));
    ::SetCurrentDirectoryW(previous.c_str());
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(8)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

struct DeviceCase {
    const char* label;
    const char* name;
    const char* text; // where the system lets the name be opened at all
};

class Devices : public WindowsCardFile, public ::testing::WithParamInterface<DeviceCase> {};

// A device reads and writes like a file but is none: it is refused at once, nothing waits on it.
TEST_P(Devices, AreRefusedByLoadAndSaveAndChangeNothing) {
    card::CardImage image = SampleReadImage(9);
    const std::string load = ErrorTextOf([&] { card::LoadCardFile(GetParam().name, image); });
    const std::string save = ErrorTextOf([&] { card::SaveCardFile(GetParam().name, image); });
    if (GetParam().text != nullptr) {
        EXPECT_EQ(load, GetParam().text);
        EXPECT_EQ(save, GetParam().text);
    } else {
        EXPECT_NE(load, "no error");
        EXPECT_NE(save, "no error");
    }
    ExpectSameImage(image, SampleReadImage(9));
}

// Wine has no console to open as CON, and no attributes for a name in the device space.
INSTANTIATE_TEST_SUITE_P(Names, Devices,
                         ::testing::Values(DeviceCase{"Nul", "NUL", "File access denied"},
                                           DeviceCase{"Console", "CON", nullptr},
                                           DeviceCase{"NulInTheDeviceSpace", "\\\\.\\NUL",
                                                      nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

struct SystemErrorCase {
    unsigned long systemError;
    const char* text;
};

class SystemErrors : public ::testing::TestWithParam<SystemErrorCase> {};

TEST_P(SystemErrors, ReachTheUserAsTheRunTimeReportsThem) {
    EXPECT_EQ(card::FileErrorText(card::FileErrorCodeFor(GetParam().systemError)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SystemErrors,
    ::testing::Values(SystemErrorCase{ERROR_FILE_NOT_FOUND, "File not found"},
                      SystemErrorCase{ERROR_PATH_NOT_FOUND, "Invalid filename"},
                      SystemErrorCase{ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
                      SystemErrorCase{ERROR_ACCESS_DENIED, "File access denied"},
                      SystemErrorCase{ERROR_WRITE_PROTECT, "File access denied"},
                      SystemErrorCase{ERROR_DISK_FULL, "Disk full"},
                      SystemErrorCase{ERROR_HANDLE_DISK_FULL, "Disk full"},
                      SystemErrorCase{ERROR_INVALID_NAME, "Invalid filename"},
                      SystemErrorCase{ERROR_FILENAME_EXCED_RANGE, "Invalid filename"},
                      SystemErrorCase{ERROR_SHARING_VIOLATION, "I/O error 32"},
                      SystemErrorCase{ERROR_LOCK_VIOLATION, "I/O error 33"},
                      SystemErrorCase{ERROR_NOT_READY, "I/O error 21"},
                      SystemErrorCase{ERROR_TOO_MANY_SEMAPHORES, "I/O error 100"},
                      SystemErrorCase{ERROR_EXCL_SEM_ALREADY_OWNED, "I/O error 101"},
                      SystemErrorCase{ERROR_SEM_USER_LIMIT, "I/O error 106"}),
    [](const auto& info) { return "SystemError" + std::to_string(info.param.systemError); });

} // namespace
