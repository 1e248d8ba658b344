#include "error_report.h"

#include <QMessageBox>
#include <exception>

namespace ErrorReport {

const char ApplicationTitle[] = "Orva Reader";

QString MessageText(const QString& errorText) {
    if (!errorText.isEmpty() && errorText.back() > QLatin1Char('.')) {
        return errorText + QLatin1Char('.');
    }
    return errorText;
}

void Show(QWidget* parent, const QString& errorText) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    MessageText(errorText), QMessageBox::Ok, parent);
    box.exec();
}

void Run(QWidget* parent, const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        Show(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Show(parent, QStringLiteral("Unknown error"));
    }
}

} // namespace ErrorReport
