/*
 * Checks what assistive technology gets from the window, asking through Qt's accessibility
 * interfaces as a screen reader would. The tests cover the header texts of the grid's cells, the
 * role, name and description of single components, the wiring descriptions sentence by sentence,
 * and the actions that can be triggered without a mouse. Most run on the window that FormTest
 * builds; they find a widget, take its accessible interface, and compare texts or the effect of an
 * action on the window.
 */
#include "flash_help.h"
#include "form_fixture.h"
#include "url_catcher.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// A missing interface is recorded as a failure but still returned as null, because EXPECT does not
// end the test. Callers have to check the result before they go on. The object itself must exist,
// as the failure message reads its name.
QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(accessible, nullptr) << object->objectName().toStdString();
    return accessible;
}

class GridHeaders : public FormTest {
protected:
    // Passes a missing grid interface on as null, so that a test can stop at its own ASSERT.
    QAccessibleTableInterface* table() {
        QAccessibleInterface* grid = Accessible(form().StringGrid1);
        return grid == nullptr ? nullptr : grid->tableInterface();
    }
    // The header cells a screen reader announces with the cell at (column, row).
    QStringList headersOf(int column, int row) {
        // cellAt takes the row first, while this helper and the form's Cells take the column
        // first. The table is used unchecked here, so a test should have asserted it before.
        QAccessibleInterface* cell = table()->cellAt(row, column);
        EXPECT_NE(cell, nullptr);
        QAccessibleTableCellInterface* cellInterface = cell->tableCellInterface();
        EXPECT_NE(cellInterface, nullptr);
        QStringList texts;
        // Row headers come before column headers, which fixes the order of the expected lists,
        // such as "10:" before "03".
        for (QAccessibleInterface* header :
             cellInterface->rowHeaderCells() + cellInterface->columnHeaderCells()) {
            texts << header->text(QAccessible::Name);
            // The caller owns the header cells made for it, and only Qt may delete them.
            QAccessible::deleteAccessibleInterface(
                QAccessible::registerAccessibleInterface(header));
        }
        return texts;
    }
};

TEST_F(GridHeaders, NameEachCellByTheFixedCellsOfItsRowAndColumnWithoutPadding) {
    ASSERT_NE(table(), nullptr);
    const QStringList columns{"hex", "00", "01", "02", "03", "04", "05", "06", "07"};
    const QStringList rows{"hex", "00:", "08:", "10:", "18:", "20:", "28:", "30:", "38:"};
    // Nine columns and nine rows: the eight of data and the fixed one at index 0, whose own
    // description is the corner text "hex".
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(table()->columnDescription(column), columns[column]) << column;
    }
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(table()->rowDescription(row), rows[row]) << row;
    }
    // Byte 20 belongs in column 4 of row 3, since (3 - 1) * 8 + 4 = 20. Its headers add up to the
    // offset counted from zero: 0x10 + 3 = 19.
    Card.StoreReadByte(20, "10100101", 0xA5);
    form().BitBtn4->click();
    EXPECT_EQ(headersOf(4, 3), (QStringList{"10:", "03"}));
    EXPECT_EQ(table()->cellAt(3, 4)->text(QAccessible::Name), "       A5");
    EXPECT_EQ(headersOf(8, 8), (QStringList{"38:", "07"}));
}

TEST_F(GridHeaders, FollowTheFixedCellsWhenTheyChange) {
    // The blanks around both texts differ from the usual padding, so the headers must be trimmed
    // from the present cell text and not taken from a fixed list.
    form().Cells(3, 0) = QStringLiteral("   changed ");
    form().Cells(0, 5) = QStringLiteral("  row  ");
    EXPECT_EQ(headersOf(3, 5), (QStringList{"row", "changed"}));
    // The cells themselves keep their padding.
    EXPECT_EQ(form().Cells(3, 0).text(), "   changed ");
}

// Builds the window itself instead of using the fixture, which would show and activate it. At this
// point the fixed cells have no texts yet, and the descriptions must then be empty rather than
// fall back to the section numbers a table widget has by default.
TEST(GridHeadersBeforeActivation, AreEmptyNotNumbered) {
    reader::SimulatedCard card(reader::DemoCardMemory());
    TForm1 form(reader::SimulatedAdapter(card));
    QAccessibleTableInterface* table = Accessible(form.StringGrid1)->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnDescription(1), "");
    EXPECT_EQ(table->rowDescription(1), "");
}

// One component and the texts expected of it. The first field names the test case, so it must be
// unique and made of letters and digits.
struct Described {
    const char* name;
    const char* objectName;
    QAccessible::Role role;
    const char* accessibleName; // empty: the label's own text, which it keeps
    // A regular expression searched for anywhere in the description; a pattern has to bring its
    // own ^ or $ to tie it to an end.
    const char* descriptionPattern;
};

class AccessibleTexts : public FormTest, public ::testing::WithParamInterface<Described> {};

TEST_P(AccessibleTexts, TellWhatTheComponentIs) {
    // The wiring diagram is loaded with its tab.
    form().PageControl1->setCurrentIndex(1);
    // The texts are compared with the first tab in front again, so what was loaded with the other
    // tab must still be there after it is hidden.
    form().PageControl1->setCurrentIndex(0);
    auto* widget = form().findChild<QWidget*>(QString::fromLatin1(GetParam().objectName));
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* accessible = Accessible(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), GetParam().role);
    const QString expectedName = QString::fromLatin1(GetParam().accessibleName);
    // An empty expected name may be given for a QLabel only: the cast yields null for another
    // widget, and its text is then read. The label's present text is compared, so the case need
    // not repeat a text that can change.
    EXPECT_EQ(accessible->text(QAccessible::Name),
              expectedName.isEmpty() ? qobject_cast<QLabel*>(widget)->text() : expectedName);
    const QRegularExpression pattern(QString::fromLatin1(GetParam().descriptionPattern));
    EXPECT_TRUE(pattern.match(accessible->text(QAccessible::Description)).hasMatch())
        << accessible->text(QAccessible::Description).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Components, AccessibleTexts,
    ::testing::Values(
        Described{"Banner", "Image1", QAccessible::Graphic, "Orva Chip card reader, version 1.8",
                  "^Title banner"},
        Described{"Logo", "Image3", QAccessible::Link,
                  "Maker's web site https://example.org/orva-reader", "opens the maker's web site"},
        Described{"Wiring", "Image2", QAccessible::Graphic,
                  "Wiring diagram of the card reader adapter", "parallel port"},
        Described{"SerialWiring", "Image4", QAccessible::Graphic,
                  "Wiring diagram of the USB-serial board adapter", "USB-serial board"},
        Described{"BoardWiring", "Image5", QAccessible::Graphic,
                  "Wiring diagram of the reader board adapter", "Arduino Uno or Nano"},
        Described{"DelayCount", "Label6", QAccessible::StaticText, "",
                  "^Delay count of a read: .*, not the credit$"},
        Described{"HelpLine", "Label4", QAccessible::StaticText, "Help line",
                  "^Levi Klik na \\[Read Card\\] .* podataka iz kartice$"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two words that stand in one sentence of a wiring's description.
struct Connection {
    const char* first;
    const char* second;
};

// One picture and the word pairs its description must state. The pairs are matched as plain,
// case-sensitive substrings.
struct WiringCase {
    const char* name;
    const char* objectName;
    std::vector<Connection> connections;
};

class WiringInWords : public FormTest, public ::testing::WithParamInterface<WiringCase> {};

// Each wiring of an adapter in words: each pin and the card contact or supply it goes to.
TEST_P(WiringInWords, StatesEveryConnection) {
    auto* picture = form().findChild<QWidget*>(QString::fromLatin1(GetParam().objectName));
    ASSERT_NE(picture, nullptr);
    const QString description = Accessible(picture)->text(QAccessible::Description);
    // A full stop followed by a blank ends a sentence, so "3.3 V" is not cut in two.
    const QStringList sentences = description.split(QStringLiteral(". "));
    for (const Connection& connection : GetParam().connections) {
        // Both words have to stand in the same sentence; finding them in two different ones would
        // not show that they are connected. EXPECT lets the loop go on, so one run lists each
        // missing pair.
        EXPECT_TRUE(
            std::any_of(sentences.begin(), sentences.end(),
                        [&](const QString& sentence) {
                            return sentence.contains(QString::fromLatin1(connection.first)) &&
                                   sentence.contains(QString::fromLatin1(connection.second));
                        }))
            << connection.first << " with " << connection.second << " in "
            << description.toStdString();
    }
}

// The comma in "pin 2," is part of the search text: without it, "pin 25" would match as well.
INSTANTIATE_TEST_SUITE_P(Pictures, WiringInWords,
                         ::testing::Values(WiringCase{"ParallelPort",
                                                      "Image2",
                                                      {{"pin 2,", "RST"},
                                                       {"pin 3,", "CLK"},
                                                       {"pin 11,", "OUT"},
                                                       {"pins 18 to 25", "GND"},
                                                       {"pins 18 to 25", "0 V of the power supply"},
                                                       {"UCC", "+5 V"},
                                                       {"RFU", "not connected"}}},
                                           WiringCase{"SerialBoard",
                                                      "Image4",
                                                      {{"DTR pin", "RST"},
                                                       {"RTS pin", "CLK"},
                                                       {"CTS pin", "OUT"},
                                                       {"GND pin", "card's GND"},
                                                       {"GND pin", "0 V of the power supply"},
                                                       {"UCC", "+5 V"},
                                                       {"RFU", "not connected"},
                                                       {"RS-232", "destroys"}}},
                                           WiringCase{"ReaderBoard",
                                                      "Image5",
                                                      {{"5V pin", "UCC"},
                                                       {"D2", "RST"},
                                                       {"D3", "CLK"},
                                                       {"D4", "OUT"},
                                                       {"D4", "pull-up"},
                                                       {"GND pin", "card's GND"},
                                                       {"RFU", "not connected"},
                                                       {"3.3 V", "5 V"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

class AccessibleActions : public FormTest {
protected:
    // Null when the widget has no accessible interface or when that interface offers no actions.
    QAccessibleActionInterface* actionsOf(QWidget* widget) {
        QAccessibleInterface* accessible = Accessible(widget);
        return accessible == nullptr ? nullptr : accessible->actionInterface();
    }
};

TEST_F(AccessibleActions, TheLogosDefaultActionOpensTheMakerAddress) {
    QAccessibleActionInterface* actions = actionsOf(form().Image3);
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    // The first name in the list is taken as the default action, so the order of the names
    // matters.
    EXPECT_EQ(actions->actionNames().first(), QAccessibleActionInterface::pressAction());
    UrlCatcher catcher;
    // While the handler is set, https addresses go to the catcher and no browser opens. The
    // handler is global to the application and the catcher is local, so it is removed before the
    // catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    actions->doAction(QAccessibleActionInterface::pressAction());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(MakerWebAddress)));
}

TEST_F(AccessibleActions, TheHelpLinesActionStopsAndRestartsItWhereItStood) {
    QAccessibleActionInterface* actions = actionsOf(form().Label4);
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    const QString toggle = actions->actionNames().first();
    EXPECT_EQ(toggle, QAccessibleActionInterface::toggleAction());
    // A position set by hand makes a restart visible: if the toggle began the line anew, the value
    // would no longer be 40.
    TickerPos = 40;
    actions->doAction(toggle);
    EXPECT_FALSE(form().Timer1->isActive());
    EXPECT_EQ(TickerPos, 40);
    actions->doAction(toggle);
    EXPECT_TRUE(form().Timer1->isActive());
    EXPECT_EQ(TickerPos, 40);
}

TEST_F(AccessibleActions, AnActionNotOfferedDoesNothing) {
    // The help line's first action is a toggle, not a press. The window comes up with the timer
    // running, so a press taken for a toggle would leave it stopped.
    actionsOf(form().Label4)->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(form().Timer1->isActive());
}

} // namespace
