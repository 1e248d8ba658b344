#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// Fonts and colours of the window's components.
namespace Look {

// Where the Windows fonts the window asks for are missing, similar ones stand in.
void UseStandInsForMissingFonts();

QFont PixelFont(const QString& family, int pixels, bool fixedPitch = false, bool bold = false);

void SetTextColour(QWidget* widget, const QColor& text);
void SetColours(QWidget* widget, const QColor& text, const QColor& background);

} // namespace Look
