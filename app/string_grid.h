#pragma once

#include <QString>
#include <optional>

class QTableWidget;

// The 9 x 9 card grid: column 0 and row 0 are fixed header cells, the other 64 hold the bytes.
namespace StringGrid {

constexpr int ColumnCount = 9;
constexpr int RowCount = 9;
constexpr int ColumnWidth = 60;
constexpr int RowHeight = 20;
constexpr int LineWidth = 1;

struct CellPosition {
    int column;
    int row;
};

// The cell under a point in grid coordinates; the strips right of and below the cells have none.
std::optional<CellPosition> CellAt(int x, int y);

// Gives the table widget the grid's look: fixed cells, silver data cells, lines only along the
// fixed cells, range selection, no editing.
void Configure(QTableWidget* grid);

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
