// Card files on Windows: wide names, attributes, read-only and locked files, devices.
#include "card/card_file.h"
#include "card/file_error.h"

// The file layer's inside.
#include "file_layer.h"
#include "windows_file_error.h"

#include "support/card_samples.h"
#include "support/error_text.h"
#include "support/file_layer_doubles.h"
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

// Names in these tests are UTF-8. u8path decodes them as such, where a path built straight from a
// std::string would be read in the process's narrow code page.
std::wstring Wide(const std::string& name) {
    return std::filesystem::u8path(name).wstring();
}

// A name that cannot be looked up gives INVALID_FILE_ATTRIBUTES, which has all bits set. A caller
// that tests a bit for presence must therefore also know that the file exists.
DWORD AttributesOf(const std::string& name) {
    return ::GetFileAttributesW(Wide(name).c_str());
}

// GoogleTest builds a new fixture for each test, so each has its own folder. The entry counts
// below rely on that: they cover just what the test and the save put there.
class WindowsCardFile : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WindowsCardFile, ANameWithLettersOutsideTheAnsiCodePageSavesAndLoads) {
    // The bytes are written as escapes, so the literal does not depend on the encoding the
    // compiler assumes. A hex escape runs on while hex digits follow; the spaces and the dot end
    // the last one of each word.
    const std::string name =
        "Karte \xC3\xA4\xC3\xB6\xC3\xBC \xC4\x8D\xC5\xA1 \xE6\x97\xA5\xE6\x9C\xAC.ocb";
    card::SaveCardFile(dir.file(name), SampleReadImage(3));

    std::vector<std::string> names;
    // The name is read back from the folder itself. A save and a load that garbled it the same way
    // would still find each other's file, but not match here.
    for (const auto& entry : std::filesystem::directory_iterator(Wide(dir.path()))) {
        names.push_back(entry.path().filename().u8string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
    card::CardImage loaded;
    EXPECT_EQ(card::LoadCardFile(dir.file(name), loaded), 64u);
    EXPECT_EQ(ImageBytes(loaded), ImageBytes(SampleReadImage(3)));
}

// The bytes FF and FE never occur in UTF-8. The empty folder at the end shows that the save did
// not fall back to a name with the bad bytes replaced.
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
    // A file is already there, so the save has to replace it, and the count of 1 covers what
    // replacing leaves behind.
    WriteFile(name, SampleBytes(64, 4));
    card::SaveCardFile(name, SampleReadImage(2));
    EXPECT_EQ(ReadFile(name), ImageBytes(SampleReadImage(2)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

// Besides the content, the attribute is checked after the refusal: the save must not clear it to
// get its way.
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
    // Share mode 0 denies other opens while this handle lives, so save and load both meet
    // ERROR_SHARING_VIOLATION, which is 32.
    const HANDLE held = ::CreateFileW(Wide(dir.file("card.ocb")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The image starts with pattern 6 and the file with pattern 5, so a load that failed after
    // filling part of the image would show.
    card::CardImage image = SampleReadImage(6);
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), image); }),
              "I/O error 32");
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(dir.file("card.ocb"), image); }),
              "I/O error 32");
    ::CloseHandle(held);
    ExpectSameImage(image, SampleReadImage(6));
    // This read has to come after the handle is closed, as share mode 0 would turn it away too.
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 5));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

TEST_F(WindowsCardFile, AReplacedFileKeepsItsAttributesAndANewFileGetsNone) {
    // The old file has 100 bytes and the image 64, so writing over it without cutting it off would
    // leave 36 old bytes at the end.
    WriteFile(dir.file("old.ocb"), SampleBytes(100, 1));
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(Wide(dir.file("old.ocb")).c_str(), attributes));
    card::SaveCardFile(dir.file("old.ocb"), SampleReadImage(4));
    card::SaveCardFile(dir.file("new.ocb"), SampleReadImage(5));

    EXPECT_EQ(ReadFile(dir.file("old.ocb")), ImageBytes(SampleReadImage(4)));
    // The mask leaves out the archive bit, which Windows sets by itself on files that are written.
    // Set were 0x02 and 0x20; with the mask 0x03, 0x02 has to remain.
    EXPECT_EQ(AttributesOf(dir.file("old.ocb")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              DWORD{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(AttributesOf(dir.file("new.ocb")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              0u);
    EXPECT_EQ(test_support::EntryCount(dir.path()), 2u);
}

TEST_F(WindowsCardFile, ANameWithoutAFolderIsInTheCurrentOne) {
    std::wstring previous(MAX_PATH, L'\0');
    // On success the call returns the length without the terminating null, so the resize cuts the
    // buffer down to the path.
    previous.resize(::GetCurrentDirectoryW(MAX_PATH, previous.data()));
    // The current directory belongs to the whole process. It is set back before the checks, for
    // later tests and because Windows does not remove a folder that is some process's current one.
    ASSERT_TRUE(::SetCurrentDirectoryW(Wide(dir.path()).c_str()));
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 2));
    card::SaveCardFile("card.ocb", SampleReadImage(8));
    ::SetCurrentDirectoryW(previous.c_str());
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(8)));
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);
}

// The label becomes part of the test's name, where GoogleTest takes no backslashes, colons or
// dots; the name is what load and save are given.
struct DeviceCase {
    const char* label;
    const char* name;
};

// The base is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring a second Test base.
class Devices : public WindowsCardFile, public ::testing::WithParamInterface<DeviceCase> {};

// A device reads and writes like a file but is none: it is refused at once, nothing waits on it.
TEST_P(Devices, AreRefusedByLoadAndSaveAndChangeNothing) {
    card::CardImage image = SampleReadImage(9);
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(GetParam().name, image); }),
              "File access denied");
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(GetParam().name, image); }),
              "File access denied");
    ExpectSameImage(image, SampleReadImage(9));
}

INSTANTIATE_TEST_SUITE_P(Names, Devices,
                         ::testing::Values(DeviceCase{"Nul", "NUL"}, DeviceCase{"Console", "CON"},
                                           DeviceCase{"SerialPort", "COM1"},
                                           DeviceCase{"SerialPortLowerCase", "com3"},
                                           DeviceCase{"PrinterPortWithAnExtension", "LPT1.ocb"},
                                           DeviceCase{"DeviceInAFolder", "C:\\cards\\aux.ocb"},
                                           DeviceCase{"DeviceWithAColon", "COM2:"},
                                           DeviceCase{"NulInTheDeviceSpace", "\\\\.\\NUL"},
                                           DeviceCase{"SerialPortInTheDeviceSpace", "\\\\?\\COM1"},
                                           DeviceCase{"PipeWithForwardSlashes", "//./pipe/cards"},
                                           DeviceCase{"PipeOnAServer", "\\\\server\\pipe\\cards"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Names that only look like a device's are files.
TEST_F(WindowsCardFile, NamesThatOnlyResembleADeviceAreFiles) {
    // Each name is one step from a reserved one: two digits after COM, letters after CON, no digit
    // after LPT, a hyphen after NUL.
    for (const std::string name : {"COM10.ocb", "console.ocb", "LPT.ocb", "nul-card.ocb"}) {
        card::SaveCardFile(dir.file(name), SampleReadImage(2));
        EXPECT_EQ(ReadFile(dir.file(name)), ImageBytes(SampleReadImage(2))) << name;
    }
    std::string longForm = "\\\\?\\" + dir.file("long.ocb");
    std::replace(longForm.begin(), longForm.end(), '/', '\\');
    card::SaveCardFile(longForm, SampleReadImage(3));
    EXPECT_EQ(ReadFile(dir.file("long.ocb")), ImageBytes(SampleReadImage(3)));
}

// A pipe's server sees a client the moment the name is opened: load and save must not open it.
TEST_F(WindowsCardFile, APipeIsNeverOpened) {
    // The process id keeps test programs running at the same time from sharing a pipe name.
    const std::wstring name =
        L"\\\\.\\pipe\\orva-cards-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server =
        ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    OVERLAPPED connect{};
    // A manual-reset event stays signalled once a client has connected, even if that client closes
    // the pipe at once.
    connect.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // With an overlapped pipe the call returns immediately; false with ERROR_IO_PENDING means that
    // it is listening and nobody has connected yet.
    ASSERT_FALSE(::ConnectNamedPipe(server, &connect));
    ASSERT_EQ(::GetLastError(), DWORD{ERROR_IO_PENDING});

    // Copying character by character gives valid UTF-8 because the name is pure ASCII.
    const std::string utf8(name.begin(), name.end());
    card::CardImage image = SampleReadImage(4);
    EXPECT_EQ(ErrorTextOf([&] { card::LoadCardFile(utf8, image); }), "File access denied");
    EXPECT_EQ(ErrorTextOf([&] { card::SaveCardFile(utf8, image); }), "File access denied");
    // A timeout of 0 just looks at the event, after both the load and the save have had their
    // chance to set it.
    EXPECT_EQ(::WaitForSingleObject(connect.hEvent, 0), DWORD{WAIT_TIMEOUT})
        << "a client connected to the pipe";
    ::CancelIo(server);
    ::CloseHandle(connect.hEvent);
    ::CloseHandle(server);
}

// The old file cannot give way while another program has it open without letting it be moved:
// the save fails, and the spare name reserved for the old file goes again.
TEST_F(WindowsCardFile, AFailedReplaceLeavesNoSpareFile) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 7));
    // Reading and writing are shared but deleting is not, so the file can be opened for writing
    // while a rename or a delete of it fails.
    const HANDLE held =
        ::CreateFileW(Wide(dir.file("card.ocb")).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string error =
        ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(1)); });
    // Counted while the file is still held, so this is the folder as the failed save left it.
    const std::size_t entries = test_support::EntryCount(dir.path());
    ::CloseHandle(held);
    EXPECT_NE(error, "no error");
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), SampleBytes(64, 7));
}

// The old file waits under a spare name until the new one is in place; a spare that cannot be
// removed then is reported, the new image stays, and the save does not start again in place.
TEST_F(WindowsCardFile, ASpareThatCannotBeRemovedIsReportedAndTheSaveNotRestarted) {
    WriteFile(dir.file("card.ocb"), SampleBytes(64, 6));
    card::FileLayer files = card::SystemFileLayer();
    // The other operations stay the system's. Just removing fails, whatever the name, so the
    // replacement itself succeeds and the spare stays.
    files.remove = [](const std::string&) { return int{card::FileAccessDenied}; };
    int inPlace = 0;
    test_support::CountOpensInPlace(files, inPlace);
    EXPECT_EQ(
        ErrorTextOf([&] { card::SaveCardFile(dir.file("card.ocb"), SampleReadImage(2), files); }),
        "File access denied");
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), ImageBytes(SampleReadImage(2)));
    EXPECT_EQ(inPlace, 1) << "only the check that the file may be written";
    std::vector<std::string> spares;
    // The spare's name is not assumed: whatever is not card.ocb is collected by content, and the
    // comparison asks for exactly one file with the old bytes.
    for (const auto& entry : std::filesystem::directory_iterator(Wide(dir.path()))) {
        if (entry.path().filename() != L"card.ocb") {
            spares.push_back(ReadFile(entry.path().u8string()));
        }
    }
    EXPECT_EQ(spares, std::vector<std::string>{SampleBytes(64, 6)}) << "the old image, kept";
}

// The system error is an unsigned long, the type behind DWORD, as GetLastError returns it.
struct SystemErrorCase {
    unsigned long systemError;
    const char* text;
};

class SystemErrors : public ::testing::TestWithParam<SystemErrorCase> {};

// Two steps are tested together: the Windows code is turned into the program's own error code, and
// that into the text. Codes without a wording of their own keep their number, as 33 becomes "I/O
// error 33".
TEST_P(SystemErrors, ReachTheUserAsTheRunTimeReportsThem) {
    EXPECT_EQ(card::FileErrorText(card::FileErrorCodeFor(GetParam().systemError)), GetParam().text);
}

// The tests are named by their code, and GoogleTest wants these names unique, so a code can be
// listed once.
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
