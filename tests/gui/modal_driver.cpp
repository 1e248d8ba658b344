/*
 * Answers modal windows while the action that opened them is still blocked in their event loops.
 * run() starts a timer whose poll() finds the active modal window and, one event later, gives it
 * to answer(), which takes the next queued step. The steps built below inspect the window at once
 * but post the closing click or key through Later(). A window that comes with no step left, or
 * stays open long after its answer, fails the test and is rejected if it is a dialog.
 */
#include "modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr int PollMilliseconds = 10;
// At 10 ms a poll this allows about ten seconds after the last answer.
constexpr int GiveUpPolls = 1000;

// Answers from a fresh event, so that a window the answer opens gets answered by the next poll.
void Later(std::function<void()> answer) {
    QTimer::singleShot(0, qApp, std::move(answer));
}
} // namespace

ModalDriver& ModalDriver::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

void ModalDriver::run(const std::function<void()>& action) {
    QTimer timer;
    timer.setInterval(PollMilliseconds);
    QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    timer.start();
    action();
    timer.stop();
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || (modal == answered_ && modal->isVisible())) {
        if (modal != nullptr && ++idlePolls_ > GiveUpPolls) {
            ADD_FAILURE() << "a modal window stayed open: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        }
        return;
    }
    // A window under a box that has just been answered is still the active one until the box's
    // own event loop has returned, and then may close at once (a file dialog whose overwrite
    // question was answered Yes): it is answered only if it is still there after that.
    QTimer::singleShot(0, &connections_, [this, modal = QPointer<QWidget>(modal)] {
        if (modal && modal != answered_ && QApplication::activeModalWidget() == modal) {
            answer(modal);
        }
    });
}

void ModalDriver::answer(QWidget* modal) {
    idlePolls_ = 0;
    answered_ = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        // Clearing answered_ lets a dialog object that the program shows again count as a new
        // window and take the next step.
        QObject::connect(dialog, &QDialog::finished, &connections_,
                         [this] { answered_ = nullptr; });
    }
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
        return;
    }
    const Step step = steps_.front();
    // Taken off before the step runs, so that a window which the step leads to finds its own step
    // in front.
    steps_.pop_front();
    step(modal);
}

ModalDriver::Step ChooseFile(const QString& name) {
    return [name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "expected a file dialog";
        // The object name inside Qt's own file dialog; a native dialog has no such child, so
        // native dialogs must be switched off.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        Later([edit] { QTest::keyClick(edit, Qt::Key_Return); });
    };
}

ModalDriver::Step CancelDialog() {
    return [](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        Later([dialog] { dialog->reject(); });
    };
}

ModalDriver::Step PressKey(int key) {
    return [key](QWidget* modal) {
        // The window may be gone when the posted event runs; the QPointer is null then and no key
        // is sent.
        QPointer<QWidget> target = modal;
        Later([target, key] {
            if (target) {
                QTest::keyClick(target, static_cast<Qt::Key>(key));
            }
        });
    };
}

ModalDriver::Step Answer(const QString& buttonText, BoxSeen* seen) {
    return [buttonText, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "expected a message box";
        QAbstractButton* pressed = nullptr;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == buttonText) {
                pressed = button;
            }
        }
        // Filled in before the check for the button, so the test still gets the box's contents
        // when the button is missing.
        if (seen != nullptr) {
            *seen = {box->windowTitle(), box->text(), static_cast<int>(box->icon()), buttons,
                     box->informativeText()};
        }
        ASSERT_NE(pressed, nullptr) << "no button " << buttonText.toStdString();
        Later([pressed] { pressed->click(); });
    };
}
