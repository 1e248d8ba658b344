/*
 * Runs event handlers and turns what they throw into a modal error box. Run calls the handler and
 * catches by type; each catch hands Show the error's text and the advice joined with the caller's
 * note. Show blocks in exec until the user closes the box, so Run returns only after that.
 */
#include "error_report.h"

#include "readme_place.h"

#include "card/error_message.h"
#include "ports/port_error.h"

#include <QMessageBox>
#include <exception>

namespace ErrorReport {

const char ApplicationTitle[] = "Orva Reader";

void Show(QWidget* parent, const QString& errorText, const QString& advice) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    QString::fromStdString(card::ErrorMessage(errorText.toStdString())),
                    QMessageBox::Ok, parent);
    box.setInformativeText(advice);
    box.exec();
}

// The core's texts, the system's words in them too, are UTF-8 on every system.
void Run(QWidget* parent, const std::function<void()>& handler, const QString& note) noexcept {
    // Advice "A" and note "B" give A, a blank line, then B. When either is empty, the plain sum is
    // just the other, with no stray blank lines.
    const auto withNote = [&](const QString& advice) {
        return advice.isEmpty() || note.isEmpty() ? advice + note : advice + "\n\n" + note;
    };
    // The first matching catch wins, so the narrower type has to stand above std::exception to
    // keep its advice.
    try {
        handler();
    } catch (const ports::PortAccessError& error) {
        Show(parent, QString::fromUtf8(error.what()),
             withNote(QString::fromStdString(
                 ports::AdviceText(error.advice(), ReadmePlace::OfThisProgram().toStdString()))));
    } catch (const std::exception& error) {
        Show(parent, QString::fromUtf8(error.what()), withNote(QString()));
    } catch (...) {
        Show(parent, QStringLiteral("Unknown error"), withNote(QString()));
    }
}

} // namespace ErrorReport
