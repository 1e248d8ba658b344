/*
 * Measures texts in a widget's own font and enlarges widgets that are too small for them. The
 * functions set geometry directly and only ever ask for growth, so callers must keep an order:
 * grow a widget, move what lies below it with MakeRoomBelow, and call HoldComponents once the
 * page's components have their final places.
 */
#include "text_fit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace TextFit {

namespace {

// The least height of the area inside a button's frame that shows its text in its font, beside
// its icon where it has one.
int ButtonTextHeight(const QPushButton* button) {
    const int text = LineSize(button->font(), {button->text()}).height();
    return button->icon().isNull() ? text : std::max(text, button->iconSize().height());
}

// The height of the area inside the button's frame, where the style draws its text and icon.
int ButtonTextAreaHeight(const QPushButton* button) {
    // The style decides how much of the button its frame takes, so it is asked with the button's
    // present state and size.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).height();
}

} // namespace

bool FontsInstalled() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return !QFontDatabase::families().isEmpty();
#else
    return !QFontDatabase().families().isEmpty();
#endif
}

// Widths are rounded up so that no fraction of a pixel is lost. An empty list gives width 0 and
// the height of one line.
QSize LineSize(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString& text : texts) {
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

void HoldTexts(QLabel* label, const QStringList& texts) {
    const int margins = 2 * label->margin();
    // What the label needs besides its text: the frame, as the difference between size and
    // contents, and the margin on both sides.
    const QSize around = label->size() - label->contentsRect().size() + QSize(margins, margins);
    label->resize(label->size().expandedTo(LineSize(label->font(), texts) + around));
}

int HoldButtonTexts(const QList<QPushButton*>& row) {
    int rows = 0;
    for (const QPushButton* button : row) {
        // The largest shortfall counts for the whole row: with 2, -3 and 5 missing, every button
        // grows by 5 and the tops stay in line.
        rows = std::max(rows, ButtonTextHeight(button) - ButtonTextAreaHeight(button));
    }
    if (rows > 0) {
        for (QPushButton* button : row) {
            button->resize(button->width(), button->height() + rows);
        }
    }
    return std::max(rows, 0);
}

void MakeRoomBelow(QWidget* grown, int rows) {
    if (rows <= 0) {
        return;
    }
    // The last pixel row of the widget before it grew, so the widget must already have its new
    // height. With top 10 and height grown from 201 to 221, bottom() is 230 and this gives 210.
    const int bottom = grown->geometry().bottom() - rows;
    for (QWidget* sibling :
         grown->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != grown && sibling->y() >= bottom) {
            sibling->move(sibling->x(), sibling->y() + rows);
        }
    }
}

void HoldComponents(QWidget* window, QTabWidget* tabs, QWidget* page, int margin) {
    QRect used;
    for (const QWidget* component :
         page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        used |= component->geometry();
    }
    // right() and bottom() name the last pixel inside, hence the + 1. A component ending at x =
    // 519 with margin 8 needs a page 528 wide; a page of 500 grows by 28.
    const QSize needed(used.right() + 1 + margin, used.bottom() + 1 + margin);
    const QSize growth = needed.expandedTo(page->size()) - page->size();
    if (growth.isNull()) {
        return;
    }
    tabs->resize(tabs->size() + growth);
    window->resize(window->size() + growth);
}

} // namespace TextFit
