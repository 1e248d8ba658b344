#pragma once

#include <QSize>
#include <QStringList>
#include <optional>

class QTableWidget;

// The 9 x 9 card grid: column 0 and row 0 are fixed header cells, the other 64 hold the bytes.
namespace StringGrid {

constexpr int ColumnCount = 9;
constexpr int RowCount = 9;
// The least sizes of a cell; a font that draws a cell's texts larger makes every cell larger.
constexpr int ColumnWidth = 60;
constexpr int RowHeight = 20;
constexpr int LineWidth = 1;

struct CellPosition {
    int column;
    int row;
};

// The cell under a point in grid coordinates; the strips right of and below the cells have none.
std::optional<CellPosition> CellAt(const QTableWidget* grid, int x, int y);

// Gives the table widget the grid's look: fixed cells, silver data cells, lines only along the
// fixed cells, range selection, no editing.
void Configure(QTableWidget* grid);

// Makes every cell large enough for each of `texts` in the grid's font, and the grid large
// enough for its cells and the strips beside them. Returns how much the grid grew.
QSize FitCells(QTableWidget* grid, const QStringList& texts);

// A cell addressed as (column, row), the way the grid is addressed throughout the program.
class Cell {
public:
    Cell(QTableWidget* grid, int column, int row) : grid_(grid), column_(column), row_(row) {}
    Cell& operator=(const QString& text);
    QString text() const;

private:
    QTableWidget* grid_;
    int column_;
    int row_;
};

} // namespace StringGrid
