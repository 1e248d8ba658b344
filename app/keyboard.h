#pragma once

#include <functional>

class QAbstractButton;
class QWidget;

// Keys that the window's components do not take by themselves.
namespace Keyboard {

// Return and Enter press the button while it has the focus, as Space does.
void PressOnReturn(QAbstractButton* button);

// The Menu key and Shift+F10 run `open` while the focus is anywhere inside `area`.
void OnContextMenuKeys(QWidget* area, const std::function<void()>& open);

} // namespace Keyboard
