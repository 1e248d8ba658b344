#pragma once

#include <QAccessible>
#include <QLabel>

// A label or picture that acts on a click, and on Return, Enter or Space when it takes the focus
// (its focus policy, none by default). Its text is drawn as a plain label draws it, focusable or
// not: Qt 6 lays out a focusable label's text otherwise, a pixel higher. Assistive technology
// sees it in the given role, with one action that does what a click does.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    void setAccessibleRoleAndAction(QAccessible::Role role, const QString& actionName);
    QAccessible::Role accessibleRole() const { return role_; }
    QString accessibleActionName() const { return actionName_; }

    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAccessible::Role role_ = QAccessible::StaticText;
    QString actionName_ = QAccessibleActionInterface::pressAction();
    bool pressed_ = false;
};
