/*
 * Turns a plain table widget into a 9 x 9 grid of uniform cells and translates between its points,
 * sizes and cells. Configure has to run first: it hides the headers, installs the delegate that
 * paints each cell and creates an item for every cell, which Cell later dereferences. The headers'
 * default section sizes are the one record of the cell size. Configure and FitCells write them and
 * CellAt reads them back, so hit testing follows a grid that has grown.
 */
#include "string_grid.h"

#include "look.h"
#include "text_fit.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace StringGrid {

namespace {

const QColor DataCellColour(192, 192, 192);
// Where the text stands in a cell: two pixels from its left line, clear of its lines.
constexpr int TextIndent = 2;
// The strips of the grid beside its cells, right of and below them.
const QSize Strips(4, 12);

// One size describes every cell, since the sections are Fixed and this code sizes them only
// through the default size.
QSize CellSize(const QTableWidget* grid) {
    return {grid->horizontalHeader()->defaultSectionSize(),
            grid->verticalHeader()->defaultSectionSize()};
}

bool IsFixed(int column, int row) {
    return column == 0 || row == 0;
}

// Draws each cell's text unclipped by elision, with a line only at the edges of fixed cells.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the cell, adds the lines of a fixed cell, then draws the text and last the focus
    // outline. The rectangle includes the line's pixel: a cell 61 x 21 at the origin has its lines
    // at x = 60 and y = 20.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool fixed = IsFixed(index.column(), index.row());
        const QPalette& palette = option.palette;
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        painter->save();
        // The background is the one Configure stored in the item; a selection replaces it in data
        // cells only.
        painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight)
                                                : index.data(Qt::BackgroundRole).value<QColor>());
        if (fixed) {
            painter->setPen(palette.color(QPalette::Shadow));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                                 : palette.color(QPalette::WindowText));
        painter->setFont(option.font);
        // Leaves the line's pixel out on the right and at the bottom: a 61 x 21 cell gives a text
        // area of 58 x 20, starting at x = 2.
        const QRect textArea = option.rect.adjusted(TextIndent, 0, -LineWidth, -LineWidth);
        painter->setClipRect(textArea);
        painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        // Drawn after restore(), because the clip set for the text starts two pixels in and would
        // cut off the outline's left edge.
        if (option.state & QStyle::State_HasFocus) {
            Look::DrawFocusOutline(*painter, option.rect.adjusted(0, 0, -LineWidth, -LineWidth),
                                   selected ? palette.color(QPalette::HighlightedText)
                                            : palette.color(QPalette::WindowText));
        }
    }
};

// The hidden header sections carry the texts of the fixed cells, without their padding, so that
// assistive technology names a cell by its row and column as the grid shows them.
void MirrorFixedCellsIntoHeaders(QTableWidget* grid) {
    // The header items must exist before the connection below is made, since its handler
    // dereferences them.
    for (int column = 0; column < ColumnCount; ++column) {
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem);
    }
    for (int row = 0; row < RowCount; ++row) {
        grid->setVerticalHeaderItem(row, new QTableWidgetItem);
    }
    QObject::connect(grid, &QTableWidget::itemChanged, grid, [grid](QTableWidgetItem* item) {
        const QString text = item->text().trimmed();
        // The corner cell passes both tests, so its text names the first column and the first row.
        // A text such as "     hex   " arrives there as "hex".
        if (item->row() == 0) {
            grid->horizontalHeaderItem(item->column())->setText(text);
        }
        if (item->column() == 0) {
            grid->verticalHeaderItem(item->row())->setText(text);
        }
    });
}

} // namespace

// With cells of 61 x 21, the point (130, 50) gives column 2, row 2, and x = 549 is already
// outside.
std::optional<CellPosition> CellAt(const QTableWidget* grid, int x, int y) {
    const QSize cell = CellSize(grid);
    // Negative points are refused before the division, which rounds toward zero and would put x =
    // -5 into column 0.
    if (x < 0 || y < 0 || x >= ColumnCount * cell.width() || y >= RowCount * cell.height()) {
        return std::nullopt;
    }
    return CellPosition{x / cell.width(), y / cell.height()};
}

void Configure(QTableWidget* grid) {
    grid->setColumnCount(ColumnCount);
    grid->setRowCount(RowCount);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        // Qt's own minimum comes from the style and the font, and could exceed the row height set
        // below.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    // The line belongs to the cell, so the sections are 60 + 1 and 20 + 1 pixels.
    grid->horizontalHeader()->setDefaultSectionSize(ColumnWidth + LineWidth);
    grid->verticalHeader()->setDefaultSectionSize(RowHeight + LineWidth);
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setWordWrap(false);
    // A view doesn't own its delegate; as the delegate's parent, the grid deletes it.
    grid->setItemDelegate(new GridDelegate(grid));
    grid->viewport()->setCursor(grid->cursor());

    // Read once and stored in the items, so the grid's palette has to be set before this call. The
    // lines and texts take their colours from the palette at each paint instead.
    const QColor fixedColour = grid->palette().color(QPalette::Button);
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            const bool fixed = IsFixed(column, row);
            // Fixed cells stay enabled but can't be selected, so a range dragged across them marks
            // data cells only.
            item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(fixed ? fixedColour : DataCellColour);
            grid->setItem(row, column, item);
        }
    }
    // Only changes made from here on reach the headers, so the texts of the fixed cells have to be
    // set after Configure.
    MirrorFixedCellsIntoHeaders(grid);
    // The keys start from the first data cell; left to itself the view would start from the
    // corner, a fixed cell, when the grid first takes the focus.
    grid->setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
}

// If the widest text takes 70 x 18 pixels, the cell becomes 72 x 20 and, with its line, 73 x 21.
// The grid then needs 9 * 73 + 4 = 661 by 9 * 21 + 12 = 201 pixels.
QSize FitCells(QTableWidget* grid, const QStringList& texts) {
    const QSize text = TextFit::LineSize(grid->font(), texts);
    const QSize cell =
        QSize(text.width() + TextIndent, text.height()).expandedTo(QSize(ColumnWidth, RowHeight)) +
        QSize(LineWidth, LineWidth);
    grid->horizontalHeader()->setDefaultSectionSize(cell.width());
    grid->verticalHeader()->setDefaultSectionSize(cell.height());
    const QSize before = grid->size();
    // Expanding to the former size less the strips keeps a grid that is already larger from
    // shrinking.
    grid->resize(
        QSize(ColumnCount * cell.width(), RowCount * cell.height()).expandedTo(before - Strips) +
        Strips);
    return grid->size() - before;
}

// Writes through to the table: Cell(grid, 2, 3) = text changes the item in row 3, column 2.
// Assigning one Cell to another copies the address instead, not the text.
Cell& Cell::operator=(const QString& text) {
    grid_->item(row_, column_)->setText(text);
    return *this;
}

QString Cell::text() const {
    return grid_->item(row_, column_)->text();
}

} // namespace StringGrid
