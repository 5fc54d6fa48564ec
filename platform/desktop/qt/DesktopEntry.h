#pragma once
// Ties a window to the program's menu entry: KDE reads the desktop file's name
// from _KDE_NET_WM_DESKTOP_FILE (Qt 6.4 on xcb does not write it); other
// desktops match WM_CLASS against the entry's StartupWMClass.
#include <xcb/xcb.h>

namespace desktop::qt {

// Writes the application's desktop file name (QGuiApplication::desktopFileName)
// on the window; nothing when it has none.
void TieToDesktopEntry(xcb_connection_t* c, xcb_window_t window);

}  // namespace desktop::qt
