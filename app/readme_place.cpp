/*
 * Finds the README from the program's folder and a relative path fixed at build time.
 */
#include "readme_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ReadmePlace {

QString Beside(const QString& programFolder) {
    // cleanPath folds ".." steps, so the path shown to the user is direct.
    const QString readme = QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral(ORVA_README_FROM_PROGRAMS)));
    return QFileInfo(readme).isFile() ? QDir::toNativeSeparators(readme) : QString();
}

QString OfThisProgram() {
    return Beside(QCoreApplication::applicationDirPath());
}

} // namespace ReadmePlace
