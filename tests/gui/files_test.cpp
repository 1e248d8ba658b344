/*
 * Runs the Load and Save commands through their real dialogs, against a temporary folder. The
 * dialogs are modal, so each test first queues one step per expected window on a ModalDriver, in
 * the order in which the windows open, and then triggers the command. Afterwards it compares the
 * file, the global Card and the window. The later tests check how the dialogs are set up, what
 * they remember, and how filter strings are turned into Qt's form.
 */
#include "file_dialogs.h"
#include "form_fixture.h"
#include "modal_driver.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

// Adds a temporary folder and the two menu commands to the window fixture, so files of one test
// are not seen by another.
class FileCommands : public FormTest {
protected:
    // As Qt's dialogs give names: with forward slashes on every system.
    QString path(const std::string& name) const {
        return QDir::fromNativeSeparators(QString::fromStdString(dir.file(name)));
    }

    // The caller queues the answers beforehand, since a load can open up to three windows: the
    // file dialog, the confirmation and a message. A step left over means that a window did not
    // open, and fails the test.
    void load(ModalDriver& driver) {
        driver.run([&] { form().Load1->trigger(); });
        EXPECT_TRUE(driver.allAnswered());
    }
    // Answers the file dialog alone, so the name must not belong to an existing file, which would
    // bring up the question about replacing it.
    void save(const QString& name) {
        ModalDriver driver;
        driver.then(ChooseFile(name)).run([&] { form().Save1->trigger(); });
        EXPECT_TRUE(driver.allAnswered());
    }
    // Card bytes are numbered 1 to 64, so byte n of the card is at index n - 1 of the string and
    // of a saved file. Element 0 is not part of the image.
    std::string imageBytes() {
        std::string bytes;
        for (int n = 1; n <= 64; ++n) {
            bytes += static_cast<char>(Card.CardBytes[n]);
        }
        return bytes;
    }

    test_support::TempDir dir;
};

TEST_F(FileCommands, SaveThenLoadRestoresTheCardAndShowsTheHexView) {
    readCard();
    const std::string read = imageBytes();
    const QString credit = form().Label1->text();
    save(path("card.ocb"));
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), read);

    // Clears the image and leaves the hex view, so that the bytes and the hex texts checked below
    // can only come from the load.
    Card = card::CardImage{};
    form().BitBtn2->click();
    ModalDriver driver;
    // Return accepts the confirmation box, whose default button is therefore Yes.
    driver.then(ChooseFile(path("card.ocb"))).then(PressKey(Qt::Key_Return));
    load(driver);
    EXPECT_EQ(imageBytes(), read);
    EXPECT_EQ(cell(1, 1), "       D2");
    EXPECT_EQ(cell(8, 8), "       FF");
    // The binary text of a loaded byte has no leading blank, unlike that of a byte read from a
    // card.
    EXPECT_EQ(Card.CardBinText[1], "11010010");
    EXPECT_EQ(form().Label1->text(), credit);
}

// A file size that is not 64 and the message it must lead to. The name also serves as the test
// case's name.
struct LoadedFile {
    const char* name;
    std::size_t size;
    const char* note;
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const LoadedFile& file, std::ostream* out) {
    *out << file.name;
}

class FilesOfAnotherSize : public FileCommands, public ::testing::WithParamInterface<LoadedFile> {};

// A file that is no card image's size loads as far as it goes, past a short one's end the last
// card's bytes stay, and the window says so; the credit stays the last read card's.
TEST_P(FilesOfAnotherSize, LoadAsFarAsTheyGoAndSaySo) {
    readCard();
    const std::string read = imageBytes();
    const QString credit = form().Label1->text();
    WriteFile(dir.file("odd.ocb"), std::string(GetParam().size, '\x5A'));
    BoxSeen seen;
    ModalDriver driver;
    // Three windows in turn: the file dialog, the confirmation, and the message about the size.
    driver.then(ChooseFile(path("odd.ocb")))
        .then(PressKey(Qt::Key_Return))
        .then(Answer("OK", &seen));
    load(driver);
    EXPECT_EQ(seen.text, GetParam().note);
    EXPECT_EQ(seen.icon, static_cast<int>(QMessageBox::Information));
    // With 10 bytes, the image is ten times 0x5A and then bytes 11 to 64 of the card read before.
    // With 80, loaded is 64 and substr(64) gives an empty rest, which is valid at exactly the
    // string's length.
    const std::size_t loaded = std::min<std::size_t>(GetParam().size, 64);
    EXPECT_EQ(imageBytes(), std::string(loaded, '\x5A') + read.substr(loaded));
    EXPECT_EQ(form().Label1->text(), credit);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FilesOfAnotherSize,
    ::testing::Values(
        LoadedFile{"Empty", 0, "The file holds no bytes: nothing changed."},
        LoadedFile{"Short", 10, "The file holds 10 bytes; bytes 11 to 64 are the previous card's."},
        LoadedFile{"Long", 80,
                   "The file holds 80 bytes: only its first 64 bytes are a card image."}),
    [](const auto& info) { return std::string(info.param.name); });

// The core takes names as UTF-8, whatever the system's own 8-bit encoding of names.
TEST_F(FileCommands, ANameInSeveralScriptsIsSavedAndLoadedUnderThatName) {
    // Given as escaped UTF-8 bytes, so the name does not depend on the encoding the compiler
    // assumes for the source.
    const std::string name = "\xC4\x8Dita\xC4\x8D-\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87-"
                             "\xE6\x97\xA5\xE6\x9C\xAC.ocb";
    readCard();
    const std::string read = imageBytes();
    save(path(name));
    EXPECT_EQ(ReadFile(dir.file(name)), read);
    // A single entry shows that no second file was made under a differently encoded name.
    EXPECT_EQ(test_support::EntryCount(dir.path()), 1u);

    Card = card::CardImage{};
    ModalDriver driver;
    driver.then(ChooseFile(path(name))).then(PressKey(Qt::Key_Return));
    load(driver);
    EXPECT_EQ(imageBytes(), read);
}

TEST_F(FileCommands, ANameWithoutExtensionIsSavedAsOcb) {
    // A dot in a folder name is no extension of the file's.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.file("cards.2026"))));
    save(path("cards.2026/plain"));
    // No card was read, so the saved image is the fresh one of SetUp: 64 zero bytes, at full
    // length.
    EXPECT_EQ(ReadFile(dir.file("cards.2026/plain.ocb")), std::string(64, '\0'));
    EXPECT_FALSE(test_support::Exists(dir.file("cards.2026/plain")));
}

TEST_F(FileCommands, ANameWithoutExtensionInADottedFolderAsksBeforeReplacingItsOcbFile) {
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.file("cards.2026"))));
    WriteFile(dir.file("cards.2026/card.ocb"), "old");
    ModalDriver keep;
    // Escape declines the replacement and leads back to the file dialog, which therefore needs a
    // step of its own to be cancelled.
    keep.then(ChooseFile(path("cards.2026/card")))
        .then(PressKey(Qt::Key_Escape))
        .then(CancelDialog());
    keep.run([&] { form().Save1->trigger(); });
    EXPECT_TRUE(keep.allAnswered());
    EXPECT_EQ(ReadFile(dir.file("cards.2026/card.ocb")), "old");
    // One entry shows that the save did not go to a file named "card" without the extension
    // either.
    EXPECT_EQ(test_support::EntryCount(dir.file("cards.2026")), 1u);
}

TEST_F(FileCommands, SavingOverAnExistingFileAsksFirst) {
    WriteFile(dir.file("card.ocb"), "old");
    ModalDriver keep;
    // Typed without its extension, the name is still that of the existing file.
    keep.then(ChooseFile(path("card"))).then(PressKey(Qt::Key_Escape)).then(CancelDialog());
    keep.run([&] { form().Save1->trigger(); });
    EXPECT_TRUE(keep.allAnswered());
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), "old");

    ModalDriver replace;
    // Buttons are matched by their full text, with the ampersand that marks the shortcut key.
    replace.then(ChooseFile(path("card.ocb"))).then(Answer("&Yes"));
    replace.run([&] { form().Save1->trigger(); });
    EXPECT_TRUE(replace.allAnswered());
    EXPECT_EQ(ReadFile(dir.file("card.ocb")), std::string(64, '\0'));
}

TEST_F(FileCommands, TheConfirmationBoxAsksAndNoChangesNothing) {
    WriteFile(dir.file("card.ocb"), std::string(64, '\x5A'));
    readCard();
    const std::string before = imageBytes();
    BoxSeen seen;
    ModalDriver driver;
    driver.then(ChooseFile(path("card.ocb"))).then(Answer("&No", &seen));
    load(driver);
    EXPECT_EQ(seen.title, "Confirm");
    EXPECT_EQ(seen.text, "Sigurno hoces ucitavanje?");
    EXPECT_EQ(seen.icon, static_cast<int>(QMessageBox::Question));
    EXPECT_EQ(seen.buttons, (QStringList{"&Yes", "&No"}));
    EXPECT_EQ(imageBytes(), before);
    // The leading blank belongs to a read byte, so the window still shows the binary view of the
    // read and not a loaded file.
    EXPECT_EQ(cell(1, 1), " 11010010");
}

TEST_F(FileCommands, EscapeOrClosingTheConfirmationIsNoYes) {
    WriteFile(dir.file("card.ocb"), std::string(64, '\x5A'));
    ModalDriver escape;
    escape.then(ChooseFile(path("card.ocb"))).then(PressKey(Qt::Key_Escape));
    load(escape);
    ModalDriver close;
    // Closes the box without pressing a button, which must count as No just as Escape does. The
    // file holds 0x5A throughout, so a load by mistake would show in the zero image.
    close.then(ChooseFile(path("card.ocb"))).then([](QWidget* box) { box->close(); });
    load(close);
    EXPECT_EQ(imageBytes(), std::string(64, '\0'));
}

TEST_F(FileCommands, CancellingTheOpenDialogChangesNothing) {
    ModalDriver driver;
    driver.then(CancelDialog());
    load(driver);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(FileCommands, AMissingFilePassesTheDialogsAndIsReported) {
    BoxSeen seen;
    ModalDriver driver;
    // The open dialog takes names of files that do not exist, so the confirmation is still asked
    // and the error comes as the third window.
    driver.then(ChooseFile(path("missing.ocb")))
        .then(PressKey(Qt::Key_Return))
        .then(Answer("OK", &seen));
    load(driver);
    EXPECT_EQ(seen.title, "Orva Reader");
    EXPECT_EQ(seen.text, "File not found.");
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(FileCommands, AFailedSaveIsReportedAndNothingIsWritten) {
    BoxSeen seen;
    ModalDriver driver;
    driver.then(ChooseFile(path("no-folder/card.ocb"))).then(Answer("OK", &seen));
    driver.run([&] { form().Save1->trigger(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "Invalid filename.");
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
}

TEST_F(FileCommands, DialogsAreMadeOnFirstUseAndRememberTheirOwnLastName) {
    EXPECT_EQ(form().OpenDialog1, nullptr);
    EXPECT_EQ(form().SaveDialog1, nullptr);
    save(path("saved.ocb"));
    WriteFile(dir.file("opened.ocb"), "");
    ModalDriver first;
    // The name is remembered once the file dialog is accepted, even though the load is then
    // declined at the confirmation.
    first.then(ChooseFile(path("opened.ocb"))).then(PressKey(Qt::Key_Escape));
    load(first);
    QFileDialog* const openDialog = form().OpenDialog1;
    QFileDialog* const saveDialog = form().SaveDialog1;
    ASSERT_NE(openDialog, nullptr);
    ASSERT_NE(saveDialog, nullptr);

    QStringList offered;
    ModalDriver again;
    // The offered name has to be read while the dialog is open and before it is cancelled.
    again.then([&](QWidget* dialog) {
        offered = static_cast<QFileDialog*>(dialog)->selectedFiles();
        CancelDialog()(dialog);
    });
    load(again);
    EXPECT_EQ(offered, QStringList{path("opened.ocb")});
    // The driver's first step is used up, so it can be given another. The variable still holds the
    // opened name here, so the next comparison also fails if this step does not run.
    again.then([&](QWidget* dialog) {
        offered = static_cast<QFileDialog*>(dialog)->selectedFiles();
        CancelDialog()(dialog);
    });
    again.run([&] { form().Save1->trigger(); });
    EXPECT_EQ(offered, QStringList{path("saved.ocb")});
    EXPECT_EQ(form().OpenDialog1, openDialog);
    EXPECT_EQ(form().SaveDialog1, saveDialog);
}

TEST_F(FileCommands, DialogsAreTheSystemsOrQtsWithTheCardFilters) {
    // The dialogs do not exist until their commands are used, so each command is run once and
    // cancelled before the settings are read.
    ModalDriver driver;
    driver.then(CancelDialog());
    load(driver);
    driver.then(CancelDialog());
    driver.run([&] { form().Save1->trigger(); });
    for (QFileDialog* dialog : {form().OpenDialog1, form().SaveDialog1}) {
        EXPECT_EQ(dialog->testOption(QFileDialog::DontUseNativeDialog),
                  !FileDialogs::SystemDialogs);
    }
    EXPECT_EQ(form().OpenDialog1->nameFilters(),
              (QStringList{"Orva Card Binary (*.ocb)", "All files (*)"}));
    EXPECT_EQ(form().SaveDialog1->nameFilters(),
              (QStringList{"Orva Card Binary (*.ocb)", "All Files (*)"}));
    EXPECT_EQ(form().SaveDialog1->defaultSuffix(), "ocb");
    EXPECT_EQ(form().SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
    // AnyFile is what lets a missing file's name pass the open dialog and be reported by the load
    // itself.
    EXPECT_EQ(form().OpenDialog1->fileMode(), QFileDialog::AnyFile);
}

TEST_F(FileCommands, DialogsLeaveTheWindowStateAsItWas) {
    // Values that differ from those a fresh window has, so that a reset caused by a dialog would
    // be noticed.
    PortBase = 0x278;
    form().Label6->setText("changed");
    WriteFile(dir.file("card.ocb"), "");
    QString before;
    QString during;
    ModalDriver driver;
    driver.then(ChooseFile(path("card.ocb"))).then([&](QWidget* box) {
        // Ticks keep coming while the box is open.
        before = form().Label4->text();
        const std::int32_t start = TickerPos;
        // Waits inside the open box, where events are still handled, until the line has moved by
        // at least two ticks; it gives up after five seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form().Label4->text() != before && TickerPos >= start + 2; }, 5000));
        during = form().Label4->text();
        PressKey(Qt::Key_Escape)(box);
    });
    load(driver);
    EXPECT_NE(before, during);
    EXPECT_EQ(PortBase, 0x278);
    EXPECT_EQ(form().Label6->text(), "changed");
    EXPECT_EQ(cell(0, 1), "      00:   ");
    EXPECT_GT(TickerPos, 1);
}

// Descriptions and patterns alternate, separated by "|", and a semicolon between patterns becomes
// a blank: "Images|*.png;*.bmp" gives "Images (*.png *.bmp)". An empty string gives an empty list
// and not one empty filter.
TEST(NameFilters, PairsBecomeQtFiltersAndStarDotStarMeansEveryFile) {
    EXPECT_EQ(FileDialogs::NameFilters(FileDialogs::OpenFilter),
              (QStringList{"Orva Card Binary (*.ocb)", "All files (*)"}));
    EXPECT_EQ(FileDialogs::NameFilters("Images|*.png;*.bmp|Text|*.txt"),
              (QStringList{"Images (*.png *.bmp)", "Text (*.txt)"}));
    EXPECT_EQ(FileDialogs::NameFilters(""), QStringList{});
}

} // namespace
