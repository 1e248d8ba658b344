#pragma once

#include "qt_printers.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Answers the modal windows that an action opens, one step per window, in the order they come.
class ModalDriver {
public:
    using Step = std::function<void(QWidget* modal)>;

    ModalDriver& then(Step step);
    // Runs the action; returns when it has returned. Windows left unanswered after a timeout are
    // rejected so that a failing test cannot hang.
    void run(const std::function<void()>& action);
    bool allAnswered() const { return steps_.empty(); }

private:
    void poll();
    void answer(QWidget* modal);

    std::deque<Step> steps_;
    QPointer<QWidget> answered_;
    // Owns the connections to the windows answered, which outlive the driver (the program keeps
    // its file dialogs), so that none of them reaches a driver that is gone.
    QObject connections_;
    int idlePolls_ = 0;
};

// Steps for the windows the program opens.
ModalDriver::Step ChooseFile(const QString& name);
ModalDriver::Step CancelDialog();
ModalDriver::Step PressKey(int key);

struct BoxSeen {
    QString title;
    QString text;
    int icon = -1;
    QStringList buttons;
    QString informativeText;
};
// Records the message box, then presses the button with the given text.
ModalDriver::Step Answer(const QString& buttonText, BoxSeen* seen = nullptr);
