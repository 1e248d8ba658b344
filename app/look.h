#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// Fonts and colours of the window's components.
namespace Look {

// Where the Windows fonts the window asks for are missing, similar ones stand in.
void UseStandInsForMissingFonts();

QFont PixelFont(const QString& family, int pixels, bool fixedPitch = false, bool bold = false);

void SetTextColour(QWidget* widget, const QColor& text);
void SetColours(QWidget* widget, const QColor& text, const QColor& background);

// The dotted outline inside a rectangle that marks where the keyboard focus is.
void DrawFocusOutline(QPainter& painter, const QRect& area, const QColor& colour);

} // namespace Look
