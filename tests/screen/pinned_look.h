#pragma once

#include <QString>

// What the window's pixels depend on besides the program: fonts, style, scaling and locale.
// Pinned before the application starts, so that pictures taken on any machine of the same
// system image match.
namespace PinnedLook {

// Sets the environment, and makes the fonts the build installs, put in `folder`, the only ones
// the program finds. Returns an empty string, or what is missing.
QString Apply(const QString& folder);

} // namespace PinnedLook
