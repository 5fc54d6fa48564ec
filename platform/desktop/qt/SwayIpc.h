#pragma once
// sway (1.7) centres a floating XWayland window when it maps it and whenever
// the window changes its size, and ignores the place the window asks for. A
// window is placed there through sway's IPC socket ($SWAYSOCK) instead.
#include <QHash>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

class QWidget;

namespace desktop::qt::sway {

// sway's socket is in the environment: the program runs in a sway session.
bool running();
// The focused workspace's area on sway's layout: the output less what bars
// keep for themselves (sway tells XWayland no work area); nothing when sway
// could not be asked.
std::optional<QRect> workArea();
// Puts the X11 window's top-left corner at (x, y) on sway's layout; false
// when sway could not be asked.
bool placeWindow(std::uint32_t window, int x, int y);
// sway turns a program's activation of its own window into an urgency hint
// (focus_on_window_activation); the window is focused through the IPC instead.
bool focusWindow(std::uint32_t window);
// sway draws no _NET_WM_WINDOW_OPACITY; its own opacity of the window
// (a window it has taken); false when sway could not be asked.
bool setOpacity(std::uint32_t window, double opacity);

// Keeps the program's windows where it put them on sway.
class Placement {
public:
    // The program moved a mapped window: sway is asked to put it there.
    void programMoved(QWidget* window);
    // The program sized it: sway will centre it; put back on sway's move.
    void programResized(QWidget* window);
    // sway moved it; asked: where the program had placed the window before
    // sway took it.
    void swayMoved(QWidget* window, std::optional<QPoint> asked);
    // A press on the window: what sway does from now on is the user's.
    void pressed(QWidget* window);
    void forget(QWidget* window) { pending_.remove(window); }

private:
    QHash<QWidget*, QPoint> pending_;
};

}  // namespace desktop::qt::sway
