#pragma once

#include <QImageReader>
#include <QPixmap>
#include <QString>

// The pictures the window's .ui names, read the way Qt reads a PNG fastest.
namespace Pictures {

inline QPixmap Read(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace Pictures
