/*
 * Makes a QLabel act like a button for mouse, keyboard and assistive technology, with all three
 * ending in the same click(). An accessibility factory gives each such label an interface that
 * reports the role and action its owner set. Painting is taken over for focusable labels, and a
 * focus outline is added on top.
 */
#include "clickable_label.h"

#include "look.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

class ClickableLabelInterface : public QAccessibleWidget {
public:
    explicit ClickableLabelInterface(ClickableLabel* label) : QAccessibleWidget(label) {}

    // Asked each time: the interface may be made before the window sets the role.
    QAccessible::Role role() const override { return label()->accessibleRole(); }

    // An accessible name set on the label wins; without one the visible text is announced, so a
    // plain label needs no extra setup.
    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            return label()->text();
        }
        return text;
    }

    QStringList actionNames() const override {
        return QStringList(label()->accessibleActionName()) + QAccessibleWidget::actionNames();
    }

    // Names other than the label's own go to the base class, which handles those that actionNames
    // took from it, such as setting the focus.
    void doAction(const QString& actionName) override {
        if (actionName == label()->accessibleActionName()) {
            label()->click();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    ClickableLabel* label() const { return static_cast<ClickableLabel*>(widget()); }
};

// Null tells Qt that this factory does not handle the object, so that it goes on looking
// elsewhere.
QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("ClickableLabel") && object->isWidgetType()) {
        return new ClickableLabelInterface(static_cast<ClickableLabel*>(object));
    }
    return nullptr;
}

} // namespace

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    // A local static is initialized once, so the first label installs the factory and later ones
    // skip it.
    static const bool installed = [] {
        QAccessible::installFactory(CreateInterface);
        return true;
    }();
    (void)installed;
}

void ClickableLabel::setAccessibleRoleAndAction(QAccessible::Role role, const QString& actionName) {
    role_ = role;
    actionName_ = actionName;
}

// A click is a left press and a left release on the label; a press that ends elsewhere is none.
void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // On a label 100 pixels wide, a release at x = 120 fails the rect test and gives no click.
        const bool clicked = pressed_ && rect().contains(event->pos());
        // Cleared before click(), so a handler that runs its own event loop does not find a press
        // still pending.
        pressed_ = false;
        if (clicked) {
            click();
        }
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is left out so that a held key clicks once; on the help line, each click toggles
    // the scrolling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    if (focusPolicy() == Qt::NoFocus || text().isEmpty()) {
        QLabel::paintEvent(event);
    } else {
        // What QLabel draws for plain text without its text control: the text in the contents
        // less the margin, as aligned and wrapped.
        QFrame::paintEvent(event);
        QPainter painter(this);
        // With a margin of 2, a contents area of 100 by 20 leaves 96 by 16 for the text.
        const int m = margin();
        const QRect area = contentsRect().adjusted(m, m, -m, -m);
        const int flags =
            static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
            (wordWrap() ? Qt::TextWordWrap : 0) |
            (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                  : Qt::TextForceRightToLeft);
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(),
                              foregroundRole());
    }
    if (hasFocus()) {
        // The painter above has ended with its block, as one widget cannot have two active
        // painters at once.
        QPainter painter(this);
        Look::DrawFocusOutline(painter, rect(), palette().color(foregroundRole()));
    }
}
