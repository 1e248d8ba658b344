/*
 * Brings both pictures to one 32-bit format and compares them pixel by pixel, so a difference in
 * how they are stored does not count. A missing reference is reported first, then unequal sizes,
 * then differing pixels, each with its own message. Pictures are written to the working folder
 * only on failure.
 */
#include "picture_compare.h"

#include <QColor>
#include <QDir>
#include <QRect>

::testing::AssertionResult SamePicture(const QImage& actual, const QString& referencePath,
                                       const QString& name) {
    const QImage shown = actual.convertToFormat(QImage::Format_RGB32);
    const QString actualPath = QDir::current().filePath(name + QStringLiteral("-actual.png"));
    const QImage reference(referencePath, "png");
    if (reference.isNull()) {
        shown.save(actualPath, "png");
        return ::testing::AssertionFailure()
               << "no reference picture at " << referencePath.toStdString() << "; this run's is "
               << actualPath.toStdString();
    }
    const QImage expected = reference.convertToFormat(QImage::Format_RGB32);
    // Sizes must match before the loop, which reads both pictures at the same coordinates. No
    // difference picture is made here.
    if (shown.size() != expected.size()) {
        shown.save(actualPath, "png");
        return ::testing::AssertionFailure()
               << "size " << shown.width() << "x" << shown.height() << ", reference "
               << expected.width() << "x" << expected.height() << "; see "
               << actualPath.toStdString();
    }
    QImage difference(shown.size(), QImage::Format_RGB32);
    difference.fill(Qt::white);
    long differing = 0;
    QRect area;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                ++differing;
                // Uniting with an empty rectangle gives the other one, so the first differing
                // pixel starts the area. Pixels at (2, 3) and (5, 4) give 4x2 at (2, 3).
                area |= QRect(x, y, 1, 1);
                difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    shown.save(actualPath, "png");
    const QString differencePath =
        QDir::current().filePath(name + QStringLiteral("-difference.png"));
    difference.save(differencePath, "png");
    return ::testing::AssertionFailure()
           << differing << " pixels differ, within " << area.width() << "x" << area.height()
           << " at (" << area.x() << ", " << area.y() << "); see " << actualPath.toStdString()
           << " and " << differencePath.toStdString();
}
