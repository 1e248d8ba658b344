/*
 * Sets up fonts and colours for widgets and paints the focus outline. The colour functions change
 * a copy of the widget's palette and set it back, so roles they do not name keep their colours.
 */
#include "look.h"

#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QWidget>

namespace Look {

void UseStandInsForMissingFonts() {
    // Qt tries these in order, and only when the named family is not installed.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"), {QStringLiteral("Liberation Mono"),
                                                            QStringLiteral("DejaVu Sans Mono")});
}

QFont PixelFont(const QString& family, int pixels, bool fixedPitch, bool bold) {
    QFont font(family);
    // A size in pixels does not change with the screen's DPI, as one in points would.
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (fixedPitch) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

void SetTextColour(QWidget* widget, const QColor& text) {
    QPalette palette = widget->palette();
    // Labels draw their text with WindowText and push buttons with ButtonText; setting both lets
    // one call serve either kind.
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    widget->setPalette(palette);
}

void SetColours(QWidget* widget, const QColor& text, const QColor& background) {
    SetTextColour(widget, text);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    // A child widget does not paint its Window colour unless it fills its own background.
    widget->setAutoFillBackground(true);
}

void DrawFocusOutline(QPainter& painter, const QRect& area, const QColor& colour) {
    painter.save();
    QPen pen(colour, 0);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle's size: for a 10
    // by 5 area, a 9 by 4 rectangle covers exactly 10 by 5 pixels.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace Look
