#include "pinned_fonts.h"

#include <QFile>
#include <QTextStream>

// On an X server, through a font configuration of its own.
namespace PinnedFonts {

const char SystemFolder[] = "/usr/share/fonts/truetype/dejavu";

bool Place(const QString& source, const QString& target) {
    return QFile::link(source, target);
}

QString UseOnly(const QString& folder) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return QStringLiteral("these tests need an X server: DISPLAY is not set");
    }
    QFile config(folder + QStringLiteral("/fonts.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write ") + config.fileName();
    }
    // No system configuration: its rules and a user's own would change hinting and families.
    QTextStream(&config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << folder
                         << "</dir>\n  <cachedir>" << folder
                         << "/cache</cachedir>\n</fontconfig>\n";
    config.close();
    qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return QString();
}

} // namespace PinnedFonts
