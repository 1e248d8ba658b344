#include "pinned_look.h"

#include "pinned_fonts.h"

#include <QDir>
#include <QFile>

namespace PinnedLook {

namespace {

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
        const QString source = QDir(QString::fromLatin1(PinnedFonts::SystemFolder)).filePath(file);
        if (!QFile::exists(source)) {
            return source + QStringLiteral(" is missing (fonts-dejavu-core)");
        }
        if (!PinnedFonts::Place(source, fonts.filePath(file))) {
            return QStringLiteral("cannot put ") + source + QStringLiteral(" into ") + folder;
        }
    }
    const QString problem = PinnedFonts::UseOnly(folder);
    if (!problem.isEmpty()) {
        return problem;
    }
    for (const char* name : Unset) {
        qunsetenv(name);
    }
    qputenv("QT_FONT_DPI", "96");
    qputenv("LC_ALL", "C.UTF-8");
    // No session bus: assistive technology would otherwise take part in what is drawn when.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return QString();
}

} // namespace PinnedLook
