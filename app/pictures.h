#pragma once

#include <QPixmap>
#include <QString>

// The program's pictures, all PNG files among its resources.
namespace Pictures {

// Reads with the format named and detection off: detection would load every image plug-in
// (JPEG, GIF, ...) and their libraries before the built-in PNG reader runs. Empty on failure.
QPixmap Read(const QString& path);

} // namespace Pictures
