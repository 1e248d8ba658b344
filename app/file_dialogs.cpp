#include "file_dialogs.h"

#include <QFileDialog>

namespace FileDialogs {

const char OpenFilter[] = "Orva Card Binary|*.ocb|All files|*.*";
const char SaveFilter[] = "Orva Card Binary|*.ocb|All Files|*.*";

QStringList NameFilters(const QString& filterText) {
    const QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    for (int k = 0; k + 1 < parts.size(); k += 2) {
        QStringList patterns = parts[k + 1].split(QLatin1Char(';'));
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        filters << parts[k] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

namespace {

QFileDialog* CreateDialog(QWidget* parent, const char* filter) {
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(NameFilters(QString::fromLatin1(filter)));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

} // namespace

QFileDialog* CreateOpenDialog(QWidget* parent) {
    QFileDialog* dialog = CreateDialog(parent, OpenFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

QFileDialog* CreateSaveDialog(QWidget* parent) {
    QFileDialog* dialog = CreateDialog(parent, SaveFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("ocb"));
    return dialog;
}

QString Choose(QFileDialog* dialog, QString& lastChosen) {
    if (!lastChosen.isEmpty()) {
        dialog->selectFile(lastChosen);
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return QString();
    }
    lastChosen = dialog->selectedFiles().constFirst();
    return lastChosen;
}

} // namespace FileDialogs
