#pragma once

#include <QSize>
#include <QStringList>

class QFont;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// The layout's sizes are the least a component gets: where the fonts of a system draw its texts
// wider or taller than the layout allows for, the component grows to hold them, and the window
// with it, so that no text is cut.
namespace TextFit {

// Whether Qt finds any font: with none, it draws a box of the font's size for each letter, and
// there is no text to fit.
bool FontsInstalled();

// The least size that shows each of `texts` on one line in `font`.
QSize LineSize(const QFont& font, const QStringList& texts);

// Makes `label` at least as large as each of `texts` needs on one line.
void HoldTexts(QLabel* label, const QStringList& texts);

// Makes a row of buttons, whose tops are in line, as tall as the tallest text among them needs
// inside its frame; returns by how many pixels the row grew, for MakeRoomBelow.
int HoldButtonTexts(const QList<QPushButton*>& row);

// Moves the components of `grown`'s parent that lie below it down by `rows` pixels, as far as
// `grown` has just grown.
void MakeRoomBelow(QWidget* grown, int rows);

// Grows `tabs`, and `window` with it, until every component of `page` lies inside the page with
// `margin` pixels to spare to its right and below it.
void HoldComponents(QWidget* window, QTabWidget* tabs, QWidget* page, int margin);

} // namespace TextFit
