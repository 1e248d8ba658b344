#include "pinned_fonts.h"

#include <QFile>

// A Windows program under Wine, on the offscreen platform, whose fonts are those of one folder
// alone; Wine shows it the host's files on drive Z:.
namespace PinnedFonts {

const char SystemFolder[] = "Z:/usr/share/fonts/truetype/dejavu";

bool Place(const QString& source, const QString& target) {
    return QFile::copy(source, target);
}

QString UseOnly(const QString& folder) {
    qputenv("QT_QPA_FONTDIR", folder.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return QString();
}

} // namespace PinnedFonts
