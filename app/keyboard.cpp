/*
 * Adds keys to existing widgets in two ways: an event filter that turns Return and Enter into a
 * button click, and shortcuts that run a callback for the context menu. Both are children of the
 * widget they serve and go with it.
 */
#include "keyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>

namespace Keyboard {

namespace {

class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier set, so that one modifier still counts as
        // plain.
        const bool plain =
            key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !plain) {
            return false;
        }
        // Held down, the key would start one read after another.
        if (!key->isAutoRepeat()) {
            // The cast holds because PressOnReturn, which takes a button, is what installs this
            // filter.
            static_cast<QAbstractButton*>(watched)->click();
        }
        // Repeats are swallowed too, so they do not travel on to the button or its parents.
        return true;
    }
};

} // namespace

void PressOnReturn(QAbstractButton* button) {
    button->installEventFilter(new ReturnPresses(button));
}

void OnContextMenuKeys(QWidget* area, const std::function<void()>& open) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, area);
        // The shortcut also fires when a child of the area has the focus, but not elsewhere in the
        // window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, area, open);
    }
}

} // namespace Keyboard
