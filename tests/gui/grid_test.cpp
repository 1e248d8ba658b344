/*
 * Checks the grid that shows the card's 64 bytes: the texts of its three views, selection, hints,
 * the context menu, and the mapping from a pixel to a cell. The view tests put bytes into the
 * global Card, press a view button and compare the cells, since the grid changes on the button and
 * not on the store. BitBtn2 gives the binary view, BitBtn3 the decimal one and BitBtn4 the hex
 * one. The mouse tests send events to the grid's viewport, whose coordinates start at the corner
 * cell.
 */
#include "form_fixture.h"

#include "string_grid.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QTableWidget>
#include <QToolTip>

namespace {

class GridViews : public FormTest {
protected:
    // Calls expected with the card's byte number, which runs from 1 along the rows: column 2 of
    // row 2 is (2 - 1) * 8 + 2 = 10.
    void ExpectEveryDataCell(const std::function<QString(int i)>& expected) {
        for (int row = 1; row <= 8; ++row) {
            for (int column = 1; column <= 8; ++column) {
                const int i = (row - 1) * 8 + column;
                EXPECT_EQ(cell(column, row), expected(i)) << "cell " << column << ", " << row;
            }
        }
    }
    // Samples the corner and the last header of each direction; a view must write to the data
    // cells only.
    void ExpectHeadersUntouched() {
        EXPECT_EQ(cell(0, 0), "     hex   ");
        EXPECT_EQ(cell(0, 8), "      38:   ");
        EXPECT_EQ(cell(8, 0), "       07   ");
    }
};

TEST_F(GridViews, BeforeAnyReadOrLoad) {
    form().BitBtn2->click();
    ExpectEveryDataCell([](int) { return QString(); });
    form().BitBtn3->click();
    // The decimal view shows the byte itself, which is 0 in a fresh image. The other two show
    // texts, which are empty until a byte is stored, so at most the padding is left.
    ExpectEveryDataCell([](int) { return QStringLiteral("      0"); });
    form().BitBtn4->click();
    ExpectEveryDataCell([](int) { return QStringLiteral("       "); });
    ExpectHeadersUntouched();
}

TEST_F(GridViews, EachCellShowsItsOwnEntryAfterStoringReadBytes) {
    for (int n = 1; n <= 64; ++n) {
        // The 64 values all differ, so a cell that shows another byte's entry is caught. They run
        // from 67 for byte 1 up to byte 64, where 256 wraps to 0 and covers the zero byte.
        const auto value = static_cast<std::uint8_t>(n * 3 + 0x40);
        Card.StoreReadByte(n, card::BinaryDigits(value), value);
    }
    const auto valueOf = [](int i) { return static_cast<std::uint8_t>(i * 3 + 0x40); };
    form().BitBtn2->click();
    ExpectEveryDataCell([&](int i) {
        return QStringLiteral(" ") + QString::fromStdString(card::BinaryDigits(valueOf(i)));
    });
    form().BitBtn3->click();
    ExpectEveryDataCell([&](int i) { return QStringLiteral("      %1").arg(valueOf(i)); });
    form().BitBtn4->click();
    ExpectEveryDataCell([&](int i) {
        return QStringLiteral("       ") + QString::fromStdString(card::HexText(valueOf(i)));
    });
    ExpectHeadersUntouched();
}

TEST_F(GridViews, ByteA5AfterAReadAndAfterALoad) {
    Card.StoreReadByte(10, "10100101", 0xA5);
    form().BitBtn2->click();
    EXPECT_EQ(cell(2, 2), " 10100101");
    form().BitBtn3->click();
    EXPECT_EQ(cell(2, 2), "      165");
    form().BitBtn4->click();
    EXPECT_EQ(cell(2, 2), "       A5");

    // Takes just the byte's number and works from the value already stored there. The binary text
    // is made anew without the leading blank that a read byte has.
    Card.StoreLoadedByte(10);
    form().BitBtn2->click();
    EXPECT_EQ(cell(2, 2), "10100101");
}

TEST_F(GridViews, AViewIsACopyThatSwitchingNeverChanges) {
    Card.StoreReadByte(1, "11111111", 0xFF);
    form().BitBtn4->click();
    // The second press shows that the padding is not added again to a text that already has it.
    form().BitBtn4->click();
    EXPECT_EQ(cell(1, 1), "       FF");
    Card.StoreReadByte(1, "00000001", 0x01);
    // The stored byte has changed, but the cell keeps its old text until a view button is pressed.
    EXPECT_EQ(cell(1, 1), "       FF");
    form().BitBtn2->click();
    form().BitBtn3->click();
    EXPECT_EQ(Card.CardBytes[1], 0x01);
    EXPECT_EQ(Card.CardBinText[1], " 00000001");
    EXPECT_EQ(cell(1, 1), "      1");
}

TEST_F(GridViews, CellsCannotBeEditedButARangeCanBeSelected) {
    QTableWidget* grid = form().StringGrid1;
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 4), true);
    // The range covers rows 1 to 3 and columns 1 to 4, so 3 * 4 = 12 cells.
    EXPECT_EQ(grid->selectedItems().size(), 12);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(grid->item(2, 2)->background().color(), QColor(192, 192, 192));
}

// A point given as a cell's top-left corner, whatever size the fonts gave the cells, and an
// offset from it.
struct HintCase {
    const char* name;
    // Column and row, counted in whole cells; multiplied by the measured cell size, they give the
    // corner's pixel.
    QPoint cell;
    QPoint offset;
    const char* hint;
};

class GridHint : public FormTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(GridHint, NamesTheByteUnderThePointer) {
    QWidget* viewport = form().StringGrid1->viewport();
    const QSize cell = form().StringGrid1->visualItemRect(form().StringGrid1->item(0, 0)).size();
    // Start over a data cell, so that a point without a hint must also clear it.
    QTest::mouseMove(viewport, QPoint(cell.width() + 5, cell.height() + 5));
    ASSERT_EQ(form().StringGrid1->toolTip(), "0. bajt");
    // The hint counts bytes from 0, one less than the card's numbering. {3, 2} is byte (2 - 1) * 8
    // + 3 = 11 and gives "10. bajt"; {9, 9} with offset {-1, -1} is the last pixel of cell (8, 8),
    // byte 64, and gives "63. bajt".
    const QPoint at(GetParam().cell.x() * cell.width() + GetParam().offset.x(),
                    GetParam().cell.y() * cell.height() + GetParam().offset.y());
    QTest::mouseMove(viewport, at);
    EXPECT_EQ(form().StringGrid1->toolTip(), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(Points, GridHint,
                         ::testing::Values(HintCase{"TopLeftData", {1, 1}, {0, 0}, "0. bajt"},
                                           HintCase{"Cell3And2", {3, 2}, {30, 10}, "10. bajt"},
                                           HintCase{
                                               "BottomRightData", {9, 9}, {-1, -1}, "63. bajt"},
                                           HintCase{"LineAfterData", {2, 2}, {-1, -1}, "0. bajt"},
                                           HintCase{"HeaderRow", {4, 0}, {30, 10}, ""},
                                           HintCase{"HeaderColumn", {0, 4}, {30, 10}, ""},
                                           HintCase{"Corner", {1, 1}, {-1, -1}, ""},
                                           HintCase{"RightStrip", {9, 4}, {1, 10}, ""},
                                           HintCase{"BottomStrip", {4, 9}, {30, 6}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, TheHintIsShownOnlyOverDataCells) {
    QWidget* viewport = form().StringGrid1->viewport();
    const auto askForHint = [&](QPoint at) {
        QTest::mouseMove(viewport, at);
        // The help event is sent by hand, so the test need not wait for the delay before a
        // tooltip.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
    };
    // A point inside column 3 of row 2, at the layout's cell size of 61 by 21 pixels: (213, 52).
    askForHint(QPoint(3 * 61 + 30, 2 * 21 + 10));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "10. bajt");
    // This point lies in the header row, where there is no hint, so the tooltip on show has to go
    // away.
    askForHint(QPoint(300, 10));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(FormTest, RightClickOnTheGridOpensLoadAndSave) {
    QWidget* viewport = form().StringGrid1->viewport();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(200, 100),
                                 viewport->mapToGlobal(QPoint(200, 100)));
    QApplication::sendEvent(viewport, &rightClick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().PopupMenu1->isVisible(); }, 2000));
    EXPECT_EQ(form().PopupMenu1->actions().at(0)->text(), "Load");
    form().PopupMenu1->close();
}

TEST_F(FormTest, RightButtonLeavesTheSelectionAlone) {
    QTableWidget* grid = form().StringGrid1;
    grid->setCurrentCell(1, 1);
    // Inside column 5 of row 4. The left click at the same point proves that it does hit another
    // cell, so the right click really was ignored for the selection.
    const QPoint overAnotherCell(5 * 61 + 30, 4 * 21 + 10);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, overAnotherCell);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, overAnotherCell);
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(grid->currentColumn(), 5);
}

TEST_F(FormTest, AssistiveTechnologySeesTheGridAsATableOfTexts) {
    Card.StoreReadByte(10, "10100101", 0xA5);
    form().BitBtn4->click();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form().StringGrid1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The fixed row and column are ordinary cells of the table, hence nine of each.
    EXPECT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->columnCount(), 9);
    EXPECT_EQ(table->cellAt(2, 2)->text(QAccessible::Name), "       A5");
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), "     hex   ");
}

struct CellCase {
    int x;
    int y;
    std::optional<StringGrid::CellPosition> cell;
};

// At the layout's sizes, as fonts whose texts fit in them leave the grid.
TEST(CellAt, CellsAreSixtyOneByTwentyOnePixelsWithNoneInTheStrips) {
    QTableWidget grid;
    StringGrid::Configure(&grid);
    // Nine columns of 61 pixels end at x = 549 and nine rows of 21 at y = 189, so (548, 188) is
    // the last pixel of the last cell, and 549 or 189 already lies outside.
    const CellCase cases[] = {
        {0, 0, StringGrid::CellPosition{0, 0}},
        {60, 20, StringGrid::CellPosition{0, 0}},
        {61, 20, StringGrid::CellPosition{1, 0}},
        {60, 21, StringGrid::CellPosition{0, 1}},
        {548, 188, StringGrid::CellPosition{8, 8}},
        {549, 100, std::nullopt},
        {100, 189, std::nullopt},
        {552, 200, std::nullopt},
        {-1, 5, std::nullopt},
    };
    for (const CellCase& c : cases) {
        const auto cell = StringGrid::CellAt(&grid, c.x, c.y);
        // Stops on a mismatch, so c.cell is known to hold a value wherever cell does.
        ASSERT_EQ(cell.has_value(), c.cell.has_value()) << c.x << ", " << c.y;
        if (cell) {
            EXPECT_EQ(cell->column, c.cell->column) << c.x << ", " << c.y;
            EXPECT_EQ(cell->row, c.cell->row) << c.x << ", " << c.y;
        }
    }
}

} // namespace
