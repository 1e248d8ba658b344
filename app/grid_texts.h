#pragma once

#include <QString>
#include <QStringList>

// The texts of the grid's cells that the window composes: its header cells, and all that a cell
// can hold.
namespace GridTexts {

QString Corner();

// The header cells name the offsets of a row's first byte and of a byte within its row.
QString RowHeader(int row);
QString ColumnHeader(int column);

// Every text a cell can hold: the headers, and each view of every byte as a read leaves it, the
// widest form of each.
QStringList Every();

} // namespace GridTexts
