/*
 * Decodes a PNG through QImageReader into a pixmap; a failed read gives a null image and so a null
 * pixmap.
 */
#include "pictures.h"

#include <QImage>
#include <QImageReader>

namespace Pictures {

QPixmap Read(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace Pictures
