/*
 * Holds the main window to its layout and its behaviour: places, texts, pictures and colours, the
 * start values, the port selector and the maker's logo. The FormTest cases begin with a window
 * already activated, since its first activation sets the globals PortBase, DelayCount and
 * TickerPos and fills the grid's headers; one test builds a form without activating it to show the
 * state before. Tables of parameters name components by object name, and findChild looks them up.
 * The selector's tests tell a user's change, which sets PortBase, from a change by the program,
 * which does not.
 */
#include "error_report.h"
#include "form_fixture.h"
#include "modal_driver.h"
#include "url_catcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

struct Placement {
    const char* name;
    // Relative to the component's parent, so those on the second tab are measured within its
    // scrolled page.
    QRect geometry;
};

class ComponentPlacement : public FormTest, public ::testing::WithParamInterface<Placement> {};

// The layout's sizes are the least: a component grows where the fonts draw its texts larger,
// and those below the grid move down as far as the grid grew.
TEST_P(ComponentPlacement, SitsWhereTheLayoutPutsIt) {
    auto* widget = form().findChild<QWidget*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(widget, nullptr) << GetParam().name;
    const QRect layout = GetParam().geometry;
    // The grid's siblings on the first page all stand below it in the layout, so sharing its
    // parent is enough to tell.
    const bool belowTheGrid =
        widget->parentWidget() == form().TabSheet1 && widget != form().StringGrid1;
    // 201 is the grid's height in the layout. A grid grown to 219 moves the rest by 18, so BitBtn2
    // is expected at 226 in place of 208.
    const int moved = belowTheGrid ? form().StringGrid1->height() - 201 : 0;
    // The place must match exactly while the size may be larger: growth goes to the right and
    // down.
    EXPECT_EQ(widget->pos(), layout.topLeft() + QPoint(0, moved)) << GetParam().name;
    EXPECT_GE(widget->width(), layout.width()) << GetParam().name;
    EXPECT_GE(widget->height(), layout.height()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ComponentPlacement,
    ::testing::Values(
        Placement{"PageControl1", {0, 0, 577, 377}}, Placement{"StringGrid1", {9, 8, 553, 201}},
        Placement{"BitBtn2", {8, 208, 75, 17}}, Placement{"BitBtn3", {88, 208, 75, 17}},
        Placement{"BitBtn4", {168, 208, 75, 17}}, Placement{"Label4", {256, 208, 297, 17}},
        Placement{"Label6", {304, 232, 86, 13}}, Placement{"BitBtn1", {448, 280, 105, 25}},
        Placement{"Image1", {8, 248, 382, 87}}, Placement{"Bevel1", {8, 248, 382, 87}},
        Placement{"Image3", {440, 312, 120, 26}}, Placement{"Image2", {8, 8, 529, 337}},
        Placement{"Image4", {8, 353, 531, 332}}, Placement{"Image5", {8, 693, 531, 332}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, WindowShowsItsTitleTabsAndTexts) {
    EXPECT_EQ(form().windowTitle(), "Citac Orva Chip kartice ver.1.8. Build2.0");
    EXPECT_EQ(form().objectName(), "Form1");
    // Least sizes, as larger fonts may make the window grow.
    EXPECT_GE(form().width(), 579);
    EXPECT_GE(form().height(), 381);
    EXPECT_EQ(form().PageControl1->count(), 2);
    EXPECT_EQ(form().PageControl1->tabText(0), "Program");
    EXPECT_EQ(form().PageControl1->tabText(1), "Hardware Help");
    EXPECT_EQ(form().PageControl1->currentIndex(), 0);
    // The pictures lie inside a scroll area on the page, so the page is their ancestor and need
    // not be their parent.
    EXPECT_TRUE(form().TabSheet2->isAncestorOf(form().Image2));
    EXPECT_TRUE(form().TabSheet2->isAncestorOf(form().Image4));
    EXPECT_TRUE(form().TabSheet2->isAncestorOf(form().Image5));
    EXPECT_EQ(form().BitBtn1->parentWidget(), form().TabSheet1);

    EXPECT_EQ(form().BitBtn1->text(), "Read card");
    EXPECT_EQ(form().BitBtn2->text(), "Binary");
    EXPECT_EQ(form().BitBtn3->text(), "Decimal");
    EXPECT_EQ(form().BitBtn4->text(), "Hex");
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    EXPECT_EQ(form().Label2->text(), "Odaberi paralelni port:");
    EXPECT_EQ(form().Label3->text(), "Molimo sacekajte.... Vrsim kalibraciju.");
    EXPECT_EQ(form().Label4->toolTip(), "Levim klikom Start/Stop skrolovanja");
    EXPECT_EQ(form().Image3->toolTip(), QString::fromLatin1(MakerWebAddress));
    // The delay count stands beside the credit's label, and is no credit.
    EXPECT_EQ(form().Label6->toolTip(), "Delay count of a read");
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
    ASSERT_EQ(form().ComboBox1->count(), 2);
    EXPECT_EQ(form().ComboBox1->itemText(0), "$378");
    EXPECT_EQ(form().ComboBox1->itemText(1), "$278");
    EXPECT_EQ(form().Load1->text(), "Load");
    EXPECT_EQ(form().Save1->text(), "Save");
    // Comparing the whole list fixes the order in the menu too, and that it holds nothing else.
    EXPECT_EQ(form().PopupMenu1->actions(), (QList<QAction*>{form().Load1, form().Save1}));
}

TEST_F(FormTest, PicturesAreLoadedAtTheirSizes) {
    EXPECT_EQ(form().Image1->pixmap(Qt::ReturnByValue).size(), QSize(382, 87));
    // The wiring diagram is needed only once its tab is opened.
    EXPECT_TRUE(form().Image2->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(form().Image4->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(form().Image5->pixmap(Qt::ReturnByValue).isNull());
    // A click on the tab bar, as a user opens the tab; the three diagrams have to be there once it
    // returns.
    QTest::mouseClick(form().PageControl1->tabBar(), Qt::LeftButton, {},
                      form().PageControl1->tabBar()->tabRect(1).center());
    EXPECT_EQ(form().PageControl1->currentWidget(), form().TabSheet2);
    EXPECT_EQ(form().Image2->pixmap(Qt::ReturnByValue).size(), QSize(531, 324));
    EXPECT_EQ(form().Image4->pixmap(Qt::ReturnByValue).size(), QSize(531, 332));
    EXPECT_EQ(form().Image5->pixmap(Qt::ReturnByValue).size(), QSize(531, 332));
    EXPECT_EQ(form().Image3->pixmap(Qt::ReturnByValue).size(), QSize(120, 26));
    const QIcon glyph = form().BitBtn1->icon();
    EXPECT_FALSE(glyph.isNull());
    // The disabled glyph has to look different, or the button would not show that it cannot be
    // pressed.
    EXPECT_NE(glyph.pixmap(16, 16, QIcon::Normal).toImage(),
              glyph.pixmap(16, 16, QIcon::Disabled).toImage());
    EXPECT_FALSE(form().Load1->icon().isNull());
    EXPECT_FALSE(form().Save1->icon().isNull());
}

// The boards' drawings stand under the parallel one, the serial board's then the reader
// board's: the tab scrolls down to each, and none is cut at the side.
TEST_F(FormTest, TheHelpTabScrollsFromTheParallelWiringToTheBoards) {
    form().PageControl1->setCurrentIndex(1);
    QWidget* viewport = form().ScrollBox1->viewport();
    const auto seen = [&](QWidget* picture) {
        // The visible region is clipped by the viewport, so it equals the picture's own rectangle
        // only if no side is cut off.
        return picture->visibleRegion().boundingRect() == picture->rect();
    };
    EXPECT_GE(form().Image4->geometry().top(), form().Image2->geometry().bottom());
    EXPECT_GE(form().Image5->geometry().top(), form().Image4->geometry().bottom());
    EXPECT_TRUE(seen(form().Image2));
    EXPECT_FALSE(seen(form().Image4));
    EXPECT_FALSE(seen(form().Image5));
    for (QLabel* board : {form().Image4, form().Image5}) {
        // Checked apart from the scrolling, which could otherwise bring a picture that is too wide
        // into view sideways.
        EXPECT_LE(board->geometry().right(), viewport->width());
        // With margins of 0 the area scrolls just as far as the picture needs.
        form().ScrollBox1->ensureWidgetVisible(board, 0, 0);
        EXPECT_TRUE(seen(board)) << board->objectName().toStdString();
    }
}

struct Colours {
    const char* name;
    QColor text;
    // Left invalid where the layout gives the label no background of its own; the test then skips
    // that check.
    QColor background;
};

class ComponentColours : public FormTest, public ::testing::WithParamInterface<Colours> {};

TEST_P(ComponentColours, AreTheLayoutsColours) {
    auto* label = form().findChild<QLabel*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), GetParam().text);
    if (GetParam().background.isValid()) {
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), GetParam().background);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, ComponentColours,
                         ::testing::Values(Colours{"Label1", QColor(128, 0, 255), QColor()},
                                           Colours{"Label3", Qt::white, QColor(128, 128, 128)},
                                           Colours{"Label4", Qt::white, QColor(0, 128, 128)},
                                           Colours{"Label6", Qt::white, QColor(0, 0, 128)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, ActivationSetsTheStartValuesAndHeaders) {
    // Still 0, so no tick has come between the activation and this check.
    EXPECT_EQ(TickerPos, 0);
    EXPECT_EQ(DelayCount, 20000);
    EXPECT_EQ(PortBase, 0x378);
    EXPECT_EQ(form().Label6->text(), "20000");
    EXPECT_TRUE(form().Label3->isHidden());
    EXPECT_EQ(cell(0, 0), "     hex   ");
    const char* rows[] = {"00", "08", "10", "18", "20", "28", "30", "38"};
    for (int row = 1; row <= 8; ++row) {
        // The row's header is the offset of its first byte and the column's header is added to it:
        // row 2, column 3 is 08 + 02, offset 0A, which is byte 11 counted from 1.
        EXPECT_EQ(cell(0, row), QStringLiteral("      %1:   ").arg(rows[row - 1]));
        EXPECT_EQ(cell(row, 0), QStringLiteral("       0%1   ").arg(row - 1));
    }
}

TEST(Activation, NothingIsSetBeforeTheWindowIsFirstActivated) {
    // Earlier tests leave their values in these globals. Zero is neither one's start value, so a
    // setting made too early would show.
    PortBase = 0;
    DelayCount = 0;
    reader::SimulatedCard card(reader::DemoCardMemory());
    // Built but not shown, so it is not activated and still has the texts it was made with.
    TForm1 form(reader::SimulatedAdapter(card));
    EXPECT_EQ(PortBase, 0);
    EXPECT_EQ(DelayCount, 0);
    EXPECT_EQ(form.Label6->text(), "Label6");
    EXPECT_FALSE(form.Label3->isHidden());
    EXPECT_EQ(form.Label4->text(), "fLaSh hELP:");
    // The timer runs from the construction on; activation is not what starts it.
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Cells(0, 0).text(), "");
}

TEST_F(FormTest, ActivationRunsOnlyOnceAfterModalBoxesAndOtherWindows) {
    form().ComboBox1->setCurrentIndex(1);
    // Set by hand, because a change of the index by the program does not reach PortBase. The
    // values here all differ from the start values, so a second activation would be seen.
    PortBase = 0x278;
    TickerPos = 77;
    form().Cells(0, 0) = "changed";

    // The box takes the activation from the window and gives it back when it closes; the other
    // window below does the same without being modal.
    ModalDriver().then(Answer("OK")).run([&] {
        QMessageBox box(QMessageBox::Information, "box", "text", QMessageBox::Ok, &form());
        box.exec();
    });
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));

    EXPECT_EQ(PortBase, 0x278);
    // The ticker may move on while the windows change, so the position can be higher; a second
    // activation would have put it back to 0.
    EXPECT_GE(TickerPos, 77);
    EXPECT_EQ(cell(0, 0), "changed");
}

struct TypedText {
    const char* name;
    const char* programText; // set by the program first, which is no user change
    const char* typed;
    // The port expected after the last key, starting from 0x378.
    std::int32_t portBase;
};

class PortSelectorTyping : public FormTest, public ::testing::WithParamInterface<TypedText> {};

// The text changes the port once it names one, as orva-card's --port takes names.
TEST_P(PortSelectorTyping, OnlyANameOfAPortChangesThePort) {
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->setText(QString::fromLatin1(GetParam().programText));
    // Even "$278" set by the program leaves the port alone.
    EXPECT_EQ(PortBase, 0x378);
    edit->setFocus();
    // Puts the cursor behind the program's text, so that the typed keys are added to it.
    edit->end(false);
    QTest::keyClicks(edit, QString::fromLatin1(GetParam().typed));
    // The text is just what was put in: the box completes nothing and corrects nothing.
    EXPECT_EQ(edit->text(), QString::fromLatin1(GetParam().programText) + GetParam().typed);
    EXPECT_EQ(PortBase, GetParam().portBase);
    EXPECT_EQ(form().ComboBox1->count(), 2);
}

// The port is looked up after each key. "$2780" passes through "$278", which sets 0x278, and the
// further 0 names no port and leaves it so. A space before or after the name makes it no name, and
// "278" counts without its dollar sign.
INSTANTIATE_TEST_SUITE_P(Texts, PortSelectorTyping,
                         ::testing::Values(TypedText{"Beginning", "", "$2", 0x378},
                                           TypedText{"NoDollar", "", "278", 0x278},
                                           TypedText{"ItemThenSpace", "$278", " ", 0x378},
                                           TypedText{"SpaceThenItem", " ", "$278", 0x378},
                                           TypedText{"Longer", "", "$2780", 0x278},
                                           TypedText{"Exact", "", "$278", 0x278},
                                           TypedText{"Completed", "$27", "8", 0x278},
                                           TypedText{"OtherPort", "", "$999", 0x378}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, TypingBackToTheFirstItemSelectsItAgain) {
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, "$278");
    EXPECT_EQ(PortBase, 0x278);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // "$27" names no port, so the last one named stays in force.
    EXPECT_EQ(PortBase, 0x278);
    edit->clear();
    QTest::keyClicks(edit, "$378");
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(FormTest, ArrowKeysOnTheClosedSelectorStepThroughThePorts) {
    form().ComboBox1->setFocus();
    QTest::keyClick(form().ComboBox1, Qt::Key_Down);
    EXPECT_EQ(form().ComboBox1->currentText(), "$278");
    EXPECT_EQ(PortBase, 0x278);
    QTest::keyClick(form().ComboBox1, Qt::Key_Up);
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(FormTest, PickingFromTheListSetsThePort) {
    form().ComboBox1->showPopup();
    QAbstractItemView* list = form().ComboBox1->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Row 1 of the list is the second item, $278.
    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(PortBase, 0x278);
}

TEST_F(FormTest, ProgramChangesOfTheSelectorAreNoUserChanges) {
    form().ComboBox1->setCurrentIndex(1);
    // The box now shows the second item, but the port follows only what a user does.
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(FormTest, EnterInTheSelectorAddsNoItem) {
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, "$3BC");
    // An editable box of Qt takes unknown text into its list on Return unless told not to, so the
    // count is checked after the key.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->count(), 2);
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(FormTest, MakerLogoOpensTheMakerAddressOnALeftClick) {
    UrlCatcher catcher;
    // Qt calls the slot by its name, so UrlCatcher::open must keep the name "open" and stay a
    // slot.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(form().Image3, Qt::RightButton);
    QTest::mousePress(form().Image3, Qt::LeftButton);
    // The release lands outside the picture, which makes the press no click.
    QTest::mouseRelease(form().Image3, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(catcher.urls.isEmpty());
    QTest::mouseClick(form().Image3, Qt::LeftButton);
    // Taken back before the assertion: a failed ASSERT leaves the test at once, and Qt would keep
    // a handler whose object is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(MakerWebAddress)));
}

} // namespace
