#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace FileDialogs {

extern const char OpenFilter[];
extern const char SaveFilter[];

// Whether Load and Save offer the system's own file dialogs, where the platform has them, or
// Qt's; each system's file sets it.
extern const bool SystemDialogs;

// Turns "description|pattern|description|pattern" into Qt name filters; "*.*" means every file.
QStringList NameFilters(const QString& filterText);

QFileDialog* CreateOpenDialog(QWidget* parent);
QFileDialog* CreateSaveDialog(QWidget* parent);

// Shows the dialog offering the name chosen last time; returns the chosen name, or an empty
// text when the user cancels.
QString Choose(QFileDialog* dialog, QString& lastChosen);

} // namespace FileDialogs
