#include "text_fit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace TextFit {

bool FontsInstalled() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return !QFontDatabase::families().isEmpty();
#else
    return !QFontDatabase().families().isEmpty();
#endif
}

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
    const QSize around = label->size() - label->contentsRect().size() + QSize(margins, margins);
    label->resize(label->size().expandedTo(LineSize(label->font(), texts) + around));
}

void MakeRoomBelow(QWidget* grown, int rows) {
    if (rows <= 0) {
        return;
    }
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
    const QSize needed(used.right() + 1 + margin, used.bottom() + 1 + margin);
    const QSize growth = needed.expandedTo(page->size()) - page->size();
    if (growth.isNull()) {
        return;
    }
    tabs->resize(tabs->size() + growth);
    window->resize(window->size() + growth);
}

} // namespace TextFit
