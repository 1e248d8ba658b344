#pragma once

#include <QIcon>

// How the desktop knows the program: the id of its menu entry and metainfo, and its icon.
namespace AppIdentity {

// Reverse-DNS id; the desktop entry, the metainfo and the icon files are named after it.
extern const char ApplicationId[];

// The application icon at the sizes a window shows, 16 to 64 pixels; the desktop installs
// larger ones.
QIcon ApplicationIcon();

// Gives the application its icon and its desktop entry, so that window lists and
// Wayland compositors show the right icon and name.
void Apply();

} // namespace AppIdentity
