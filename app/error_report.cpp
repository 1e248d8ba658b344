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

void Run(QWidget* parent, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const ports::PortAccessError& error) {
        Show(parent, QString::fromLocal8Bit(error.what()),
             QString::fromStdString(
                 ports::AdviceText(error.advice(), ReadmePlace::OfThisProgram().toStdString())));
    } catch (const std::exception& error) {
        Show(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Show(parent, QStringLiteral("Unknown error"));
    }
}

} // namespace ErrorReport
