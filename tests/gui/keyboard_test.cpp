/*
 * Drives the form with synthetic key and mouse events and checks where the focus goes, when the
 * grid's menu opens, which buttons and labels react and how the focus is drawn. The tests stand on
 * the Keys fixture, which finds widgets by object name, works out where the menu belongs and hides
 * it before the form is torn down. Parameterised suites run one body over a table of widgets and
 * keys. A key whose action opens a modal window has to be sent from inside ModalDriver::run(),
 * because the key click does not return until that window closes.
 */
#include "form_fixture.h"
#include "modal_driver.h"
#include "url_catcher.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

namespace {

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect ChangedArea(const QImage& before, const QImage& after) {
    // A default QRect is null, and uniting it with another rectangle gives that other one, so
    // equal pictures yield an empty result. Differences at (2, 3) and (5, 4) give x 2, y 3, width
    // 4, height 2.
    QRect changed;
    // The bounds come from the first picture alone, so both must be grabs of one widget at an
    // unchanged size.
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

class Keys : public FormTest {
protected:
    // The search goes through all descendants, so it also reaches the tab bar under the name Qt
    // gives it, qt_tabwidget_tabbar. A name that is not found records a failure but still returns
    // null, so callers have to assert before they use the result.
    QWidget* widget(const char* name) {
        auto* found = form().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Where the grid's context menu belongs: over the middle of the current cell.
    QPoint currentCellCentre() {
        QTableWidget* grid = form().StringGrid1;
        // visualItemRect() answers in viewport coordinates, hence the mapping through the viewport
        // and not through the grid. The current cell must hold an item.
        return grid->viewport()->mapToGlobal(grid->visualItemRect(grid->currentItem()).center());
    }
    // A test may end with the menu still open, and an open popup takes the application's keyboard
    // and mouse input, so it is closed before the form goes.
    void TearDown() override {
        form().PopupMenu1->hide();
        FormTest::TearDown();
    }
};

// The focus starts on the tabs; the help line and the logo come after the window's own stops.
TEST_F(Keys, TabGoesRoundTheProgramTabInItsOrderThenTheHelpLineAndTheLogo) {
    QWidget* tabs = form().PageControl1->tabBar();
    // The tab bar stands at both ends to close the ring: ten entries, nine presses of Tab.
    const QList<QWidget*> order{
        tabs,           form().BitBtn1, form().ComboBox1, form().StringGrid1, form().BitBtn2,
        form().BitBtn3, form().BitBtn4, form().Label4,    form().Image3,      tabs};
    // Checked before setFocus(), which would hide a wrong start; the call after it makes the walk
    // begin at the tabs even if this check has failed.
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    tabs->setFocus();
    for (int k = 1; k < order.size(); ++k) {
        // The key goes to the widget that has the focus now, not to order[k - 1], so the walk
        // follows the real focus chain even after a mismatch.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[k])
            << "after " << order[k - 1]->objectName().toStdString();
    }
    // The focus is now on the last entry, the tabs, so the way back starts at size() - 2 = 8, the
    // logo, and ends on the tabs at index 0.
    for (int k = order.size() - 2; k >= 0; --k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[k]);
    }
}

struct MenuKeyCase {
    const char* name;
    // An object name for widget(), not the name of a class.
    const char* focused;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ContextMenuKeys : public Keys, public ::testing::WithParamInterface<MenuKeyCase> {};

TEST_P(ContextMenuKeys, OpenTheGridMenuAtTheCurrentCellWhateverHasTheFocus) {
    // Not the cell the grid starts on, which is (1, 1), so a menu placed at the starting cell
    // would fail the position check.
    form().StringGrid1->setCurrentCell(4, 3);
    QWidget* focused = widget(GetParam().focused);
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    QWidget* target = QApplication::focusWidget(); // the selector's line edit, say
    // The named widget may pass the focus to a child; the key is then sent to that child, as a
    // real key press would be.
    ASSERT_TRUE(target == focused || focused->isAncestorOf(target));
    QTest::keyClick(target, GetParam().key, GetParam().modifiers);
    // The menu need not be up when the key click returns, so this waits up to two seconds. It
    // asserts because the checks below mean nothing without a menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().PopupMenu1->isVisible(); }, 2000));
    // The menu's top left corner lies exactly on the centre of the cell. Qt shifts a popup that
    // would leave the screen, so the cell needs room below it and to its right.
    EXPECT_EQ(form().PopupMenu1->pos(), currentCellCentre());
    EXPECT_EQ(form().PopupMenu1->activeAction(), form().Load1);
    // Opening the menu from another widget must leave the current cell alone.
    EXPECT_EQ(form().StringGrid1->currentRow(), 4);
    EXPECT_EQ(form().StringGrid1->currentColumn(), 3);
}

// The lambda turns each row's first field into the end of the test's name, as in
// Focus/ContextMenuKeys.<test>/MenuOnGrid, so the names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Focus, ContextMenuKeys,
    ::testing::Values(
        MenuKeyCase{"MenuOnGrid", "StringGrid1", Qt::Key_Menu, Qt::NoModifier},
        MenuKeyCase{"ShiftF10OnGrid", "StringGrid1", Qt::Key_F10, Qt::ShiftModifier},
        MenuKeyCase{"MenuOnReadCard", "BitBtn1", Qt::Key_Menu, Qt::NoModifier},
        MenuKeyCase{"ShiftF10OnHex", "BitBtn4", Qt::Key_F10, Qt::ShiftModifier},
        MenuKeyCase{"MenuOnSelector", "ComboBox1", Qt::Key_Menu, Qt::NoModifier},
        MenuKeyCase{"ShiftF10OnSelector", "ComboBox1", Qt::Key_F10, Qt::ShiftModifier},
        MenuKeyCase{"MenuOnBinary", "BitBtn2", Qt::Key_Menu, Qt::NoModifier},
        MenuKeyCase{"MenuOnTabs", "qt_tabwidget_tabbar", Qt::Key_Menu, Qt::NoModifier},
        MenuKeyCase{"ShiftF10OnTabs", "qt_tabwidget_tabbar", Qt::Key_F10, Qt::ShiftModifier},
        MenuKeyCase{"ShiftF10OnLogo", "Image3", Qt::Key_F10, Qt::ShiftModifier}),
    [](const auto& info) { return std::string(info.param.name); });

// Tab from the port selector into the grid, as a user arrives there.
TEST_F(Keys, TheGridStartsAtDataCell00AndTheMenuKeyOpensTheMenuThere) {
    QTableWidget* grid = form().StringGrid1;
    // Data cell 00 is item (1, 1), because the data starts at row 1 and column 1.
    EXPECT_EQ(grid->currentItem(), grid->item(1, 1));
    form().ComboBox1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentItem(), grid->item(1, 1));
    // Current and selected are separate states in Qt's item views: arriving by Tab keeps the
    // current cell and selects nothing.
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    QTest::keyClick(grid, Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().PopupMenu1->isVisible(); }, 2000));
    EXPECT_EQ(form().PopupMenu1->pos(),
              grid->viewport()->mapToGlobal(grid->visualItemRect(grid->item(1, 1)).center()));
}

// As desktop menus do: Return at once picks the first item of a menu opened by a key.
TEST_F(Keys, ReturnRightAfterShiftF10PicksLoad) {
    form().StringGrid1->setFocus();
    QTest::keyClick(form().StringGrid1, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().PopupMenu1->isVisible(); }, 2000));
    // Connected after the menu is open, so the count covers just the Return below.
    QSignalSpy loads(form().Load1, &QAction::triggered);
    ModalDriver driver;
    driver.then(CancelDialog());
    // Return triggers Load1, whose modal window keeps keyClick() from returning; the driver's
    // timer runs inside that window's event loop and cancels it.
    driver.run([&] { QTest::keyClick(form().PopupMenu1, Qt::Key_Return); });
    // The step is used up only if a modal window came, so this also proves that Load went as far
    // as opening one.
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(loads.count(), 1);
}

// A menu opened with the mouse has no item active until the pointer or a key picks one.
TEST_F(Keys, AMenuOpenedWithTheMouseHasNoActiveItem) {
    QWidget* viewport = form().StringGrid1->viewport();
    // Built by hand to carry the Mouse reason, which tells this request from one made by key. The
    // event needs the same point twice, in viewport and in global coordinates.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(200, 100),
                                 viewport->mapToGlobal(QPoint(200, 100)));
    QApplication::sendEvent(viewport, &rightClick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().PopupMenu1->isVisible(); }, 2000));
    EXPECT_EQ(form().PopupMenu1->activeAction(), nullptr);
}

TEST_F(Keys, TheMenuKeysDoNothingOnTheHardwareTab) {
    form().PageControl1->setCurrentIndex(1);
    form().PageControl1->tabBar()->setFocus();
    QTest::keyClick(form().PageControl1->tabBar(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(form().PageControl1->tabBar(), Qt::Key_Menu);
    // Pending events are handled before the negative check, or a menu still on its way would be
    // missed. The second half allows the Program tab no more time than this, which shows that a
    // menu would have appeared here by now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form().PopupMenu1->isVisible());
    // The same key on the Program tab's tabs opens it, and just as soon.
    form().PageControl1->setCurrentIndex(0);
    QTest::keyClick(form().PageControl1->tabBar(), Qt::Key_Menu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form().PopupMenu1->isVisible());
}

struct ButtonKeyCase {
    const char* name;
    const char* button;
    Qt::Key key;
    // Qt marks keys of the numeric pad with KeypadModifier, so the Enter rows carry it. It must
    // not count as a modifier that blocks the press, as Control does in
    // ReturnWithAModifierIsNoPress.
    Qt::KeyboardModifiers modifiers;
};

class ButtonKeys : public Keys, public ::testing::WithParamInterface<ButtonKeyCase> {};

TEST_P(ButtonKeys, ReturnAndEnterPressTheFocusedButtonOnce) {
    auto* button = qobject_cast<QPushButton*>(widget(GetParam().button));
    // The cast gives null both for a missing widget and for one that is no push button, so this
    // one check stops either.
    ASSERT_NE(button, nullptr);
    button->setFocus();
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::keyClick(button, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(clicks.count(), 1);
    // A key held down repeats; the button is pressed once.
    QKeyEvent repeat(QEvent::KeyPress, GetParam().key, GetParam().modifiers, QString(), true);
    QApplication::sendEvent(button, &repeat);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonKeys,
    ::testing::Values(ButtonKeyCase{"ReturnOnReadCard", "BitBtn1", Qt::Key_Return, Qt::NoModifier},
                      ButtonKeyCase{"EnterOnReadCard", "BitBtn1", Qt::Key_Enter,
                                    Qt::KeypadModifier},
                      ButtonKeyCase{"ReturnOnBinary", "BitBtn2", Qt::Key_Return, Qt::NoModifier},
                      ButtonKeyCase{"EnterOnDecimal", "BitBtn3", Qt::Key_Enter, Qt::KeypadModifier},
                      ButtonKeyCase{"ReturnOnDecimal", "BitBtn3", Qt::Key_Return, Qt::NoModifier},
                      ButtonKeyCase{"ReturnOnHex", "BitBtn4", Qt::Key_Return, Qt::NoModifier}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keys, ReturnOnReadCardReadsTheCardAndShowsItInBinary) {
    form().BitBtn1->setFocus();
    QTest::keyClick(form().BitBtn1, Qt::Key_Return);
    // The read is still going on when the key click returns, so the cells can be checked only
    // after this wait.
    waitForRead();
    // Cell texts are padded on the left to nine characters. This byte and the D2 below are the
    // same value: 1101 is D and 0010 is 2.
    EXPECT_EQ(cell(1, 1), " 11010010");
    // The label's text from before a read, so another text shows that the read has filled it in.
    EXPECT_NE(form().Label1->text(), "Na kartici ostalo je :");
    form().BitBtn4->setFocus();
    QTest::keyClick(form().BitBtn4, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cell(1, 1), "       D2");
}

TEST_F(Keys, ReturnWithAModifierIsNoPress) {
    form().BitBtn2->setFocus();
    QSignalSpy clicks(form().BitBtn2, &QPushButton::clicked);
    QTest::keyClick(form().BitBtn2, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 0);
}

// Shared by the logo and the help line suites, which both expect Return, Enter and Space to work
// alike.
struct LabelKeyCase {
    const char* name;
    Qt::Key key;
};

class LogoKeys : public Keys, public ::testing::WithParamInterface<LabelKeyCase> {};

TEST_P(LogoKeys, OpenTheMakerAddressWhenTheLogoHasTheFocus) {
    UrlCatcher catcher;
    // Sends https addresses that the program opens through QDesktopServices to the catcher's open
    // slot instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    form().Image3->setFocus();
    QTest::keyClick(form().Image3, GetParam().key);
    // The handler is application-wide and points at a local object, so it is removed before the
    // ASSERT, which leaves the function when it fails.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(MakerWebAddress)));
}

INSTANTIATE_TEST_SUITE_P(Keys, LogoKeys,
                         ::testing::Values(LabelKeyCase{"Return", Qt::Key_Return},
                                           LabelKeyCase{"Enter", Qt::Key_Enter},
                                           LabelKeyCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

class HelpLineKeys : public Keys, public ::testing::WithParamInterface<LabelKeyCase> {};

// A keyboard user stops and starts the help line as a click does.
TEST_P(HelpLineKeys, StopAndStartTheHelpLineWhenItHasTheFocus) {
    form().Label4->setFocus();
    // A plain QLabel does not take the focus by default, so this makes sure that the key below
    // goes to a label that does.
    ASSERT_EQ(QApplication::focusWidget(), form().Label4);
    // The ticker must be running first, since the same key is pressed twice and has to stop it and
    // then start it.
    ASSERT_TRUE(form().Timer1->isActive());
    QTest::keyClick(form().Label4, GetParam().key);
    EXPECT_FALSE(form().Timer1->isActive());
    QTest::keyClick(form().Label4, GetParam().key);
    EXPECT_TRUE(form().Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpLineKeys,
                         ::testing::Values(LabelKeyCase{"Return", Qt::Key_Return},
                                           LabelKeyCase{"Enter", Qt::Key_Enter},
                                           LabelKeyCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keys, AMouseClickOnTheHelpLineOrLogoLeavesTheFocusWhereItWas) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    form().BitBtn3->setFocus();
    QTest::mouseClick(form().Label4, Qt::LeftButton);
    QTest::mouseClick(form().Image3, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(QApplication::focusWidget(), form().BitBtn3);
    // This and the next check prove that both clicks arrived: one stopped the ticker, the other
    // opened the address. Without them the focus check would also pass for clicks that did
    // nothing.
    EXPECT_FALSE(form().Timer1->isActive());
    EXPECT_EQ(catcher.urls.size(), 1);
}

TEST_F(Keys, TheCurrentCellIsOutlinedOnlyWhileTheGridHasTheFocus) {
    QTableWidget* grid = form().StringGrid1;
    // Set before the first picture, so that the two pictures differ by the focus alone.
    grid->setCurrentCell(4, 3);
    form().BitBtn1->setFocus();
    const QImage unfocused = grid->grab().toImage();
    grid->setFocus();
    const QImage focused = grid->grab().toImage();
    const QRect outline = ChangedArea(unfocused, focused);
    EXPECT_FALSE(outline.isEmpty());
    // The grab is in the grid's coordinates and the cell's rectangle in the viewport's, so the
    // comparison assumes that the viewport begins at the grid's corner.
    EXPECT_TRUE(grid->visualItemRect(grid->item(4, 3)).contains(outline));
    form().BitBtn1->setFocus();
    // Losing the focus must bring back the first picture pixel for pixel, with no trace of the
    // outline.
    EXPECT_EQ(grid->grab().toImage(), unfocused);
}

TEST_F(Keys, TheFocusedLogoAndHelpLineAreOutlined) {
    // A tick between the two grabs would move the help line's text and pass for a focus outline.
    form().Timer1->stop();
    for (QWidget* label :
         {static_cast<QWidget*>(form().Image3), static_cast<QWidget*>(form().Label4)}) {
        // Takes the focus off the label of the round before, so each first picture shows a label
        // without it.
        form().BitBtn1->setFocus();
        const QImage unfocused = label->grab().toImage();
        label->setFocus();
        EXPECT_FALSE(ChangedArea(unfocused, label->grab().toImage()).isEmpty())
            << label->objectName().toStdString();
    }
}

// Qt 6 lays out the text of a focusable label otherwise, a pixel higher: neither the help line
// nor the logo may look other than the plain labels they were.
TEST_F(Keys, TheHelpLineAndTheLogoAreDrawnAsPlainLabels) {
    // Stopped so that no tick falls between the two grabs; the call below then makes a single step
    // by hand.
    form().Timer1->stop();
    form().Timer1Timer(); // a text set after start-up, as the ticker sets it
    for (QLabel* label :
         {static_cast<QLabel*>(form().Label4), static_cast<QLabel*>(form().Image3)}) {
        // A sibling with the same parent, geometry, font and palette, so what it inherits is equal
        // too. It lies over the original, which does no harm because grab() renders each widget by
        // itself.
        QLabel plain(label->parentWidget());
        plain.setGeometry(label->geometry());
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setAutoFillBackground(label->autoFillBackground());
        plain.setWordWrap(label->wordWrap());
        // With ReturnByValue a label without a picture gives a null pixmap, which tells a text
        // label from a picture label.
        if (label->pixmap(Qt::ReturnByValue).isNull()) {
            plain.setText(label->text());
        } else {
            plain.setPixmap(label->pixmap(Qt::ReturnByValue));
        }
        plain.show();
        // The form starts with the focus on the tabs and nothing here moves it, so no outline
        // enters the comparison.
        EXPECT_EQ(plain.grab().toImage(), label->grab().toImage())
            << label->objectName().toStdString();
    }
}

} // namespace
