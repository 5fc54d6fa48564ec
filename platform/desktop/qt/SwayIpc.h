#pragma once
// The requests the program makes of sway through its IPC socket ($SWAYSOCK):
// the work area, a window's place, its focus and its opacity (SwayWindows
// says when).
#include <QRect>

#include <cstdint>
#include <optional>

namespace desktop::qt::sway {

// sway's socket is in the environment: the program runs in a sway session.
bool running();
// The area of the workspace shown on the screen (its geometry on sway's
// layout): the output less what bars keep for themselves (sway tells XWayland
// no work area); nothing when sway could not be asked or shows none there.
std::optional<QRect> workArea(const QRect& screen);
// Puts the X11 window's top-left corner at (x, y) on sway's layout; false
// when sway could not be asked.
bool placeWindow(std::uint32_t window, int x, int y);
// sway turns a program's activation of its own window into an urgency hint
// (focus_on_window_activation); the window is focused through the IPC instead.
bool focusWindow(std::uint32_t window);
// sway focuses every window it takes, a window shown again too: the X11
// window of this process is not to be focused when sway takes it (its
// no_focus rule, which lasts for sway's session; the process id keeps it from
// another program's window that gets the same number later).
bool refuseFocusOnMap(std::uint32_t window);
// sway reads no _NET_WM_DESKTOP: a floating window on every workspace is
// sticky; false when sway could not be asked.
bool setSticky(std::uint32_t window);
// sway draws no _NET_WM_WINDOW_OPACITY; its own opacity of the window
// (a window it has taken); false when sway could not be asked.
bool setOpacity(std::uint32_t window, double opacity);

}  // namespace desktop::qt::sway
