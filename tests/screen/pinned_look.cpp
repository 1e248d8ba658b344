#include "pinned_look.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace PinnedLook {

namespace {

const char FontFolder[] = "/usr/share/fonts/truetype/dejavu";

// The files of fonts-dejavu-core; other fonts installed beside them would change which face
// stands in for which family.
const char* const FontFiles[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                 "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                 "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};

// Desktop settings that pick a platform theme, a style or a scale.
const char* const Unset[] = {"QT_QPA_PLATFORMTHEME",
                             "QT_STYLE_OVERRIDE",
                             "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS",
                             "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY",
                             "XDG_CURRENT_DESKTOP",
                             "XDG_SESSION_DESKTOP",
                             "DESKTOP_SESSION",
                             "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION",
                             "WAYLAND_DISPLAY"};

} // namespace

QString Apply(const QString& folder) {
    const QDir fonts(folder);
    for (const char* file : FontFiles) {
        const QString source = QDir(QString::fromLatin1(FontFolder)).filePath(file);
        if (!QFile::exists(source)) {
            return source + QStringLiteral(" is missing (fonts-dejavu-core)");
        }
        if (!QFile::link(source, fonts.filePath(file))) {
            return QStringLiteral("cannot link ") + source + QStringLiteral(" into ") + folder;
        }
    }
    QFile config(fonts.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write ") + config.fileName();
    }
    // No system configuration: its rules and a user's own would change hinting and families.
    QTextStream(&config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << folder
                         << "</dir>\n  <cachedir>" << folder
                         << "/cache</cachedir>\n</fontconfig>\n";
    config.close();

    for (const char* name : Unset) {
        qunsetenv(name);
    }
    qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_FONT_DPI", "96");
    qputenv("LC_ALL", "C.UTF-8");
    // No session bus: assistive technology would otherwise take part in what is drawn when.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return QString();
}

} // namespace PinnedLook
