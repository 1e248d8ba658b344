#pragma once

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// Success when `actual` equals the picture stored at `referencePath` pixel for pixel. Otherwise
// it says how they differ and leaves `<name>-actual.png` and `<name>-difference.png` (differing
// pixels in red) in the working folder.
::testing::AssertionResult SamePicture(const QImage& actual, const QString& referencePath,
                                       const QString& name);
