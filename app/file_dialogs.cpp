#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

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

// Qt 5 adds the default suffix only to a name with no dot anywhere in its path, so a name typed
// inside a folder such as "cards.2026" stayed bare. The suffix goes into the typed name before
// the dialog looks for a file to replace, so that its question is about the file to be written.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Quotes separate several names; a save takes one.
        if (!defaultSuffix().isEmpty() && !chosen.isEmpty() && edit != nullptr &&
            !edit->text().contains(QLatin1Char('"'))) {
            const QFileInfo file(chosen.constFirst());
            if (!file.isDir() && !file.fileName().contains(QLatin1Char('.'))) {
                edit->setText(edit->text() + QLatin1Char('.') + defaultSuffix());
            }
        }
        QFileDialog::accept();
    }
};

QFileDialog* Prepare(QFileDialog* dialog, const char* filter) {
    dialog->setOption(QFileDialog::DontUseNativeDialog, !SystemDialogs);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(NameFilters(QString::fromLatin1(filter)));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

} // namespace

QFileDialog* CreateOpenDialog(QWidget* parent) {
    QFileDialog* dialog = Prepare(new QFileDialog(parent), OpenFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

QFileDialog* CreateSaveDialog(QWidget* parent) {
    QFileDialog* dialog = Prepare(new SaveDialog(parent), SaveFilter);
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
