#pragma once
// The program's windows in a sway session. sway (1.7) centres a floating
// XWayland window when it takes it and whenever the window changes its size,
// ignores the place the window asks for, and draws no _NET_WM_WINDOW_OPACITY:
// places and opacity are told to sway through its IPC instead. The window
// manager room hands every window event here; outside sway each does nothing.
#include <QHash>
#include <QPoint>
#include <QSet>

#include <cstdint>
#include <optional>

class QWidget;
class QWindow;

namespace desktop::qt {
class SizeHold;
}

namespace desktop::qt::sway {

class Windows {
public:
    // The size hold knows where the program placed a window before sway took it.
    explicit Windows(SizeHold& sizeHold) : sizeHold_(sizeHold) {}

    // The window is to have the focus: sway turns a program's own activation
    // into an urgency hint, and is asked through its IPC.
    void focus(QWidget* window);
    // The program gave the window this opacity.
    void opacitySet(QWidget* window, double opacity);
    // The program is about to show the window without activating it.
    void showingWithoutFocus(QWidget* window);
    // The program shows the window: sway takes a window shown again anew.
    void shown(QWidget* window);
    // A press on the window: what sway does from now on is the user's.
    void pressed(QWindow* handle);
    // The window moved: the program moved it (sway is asked to put it there),
    // or sway did (it has taken the window now). opacity: the program's, if any.
    void moved(QWidget* window, bool bySway, std::optional<double> opacity);
    // The program sized it: sway will centre it, so it is put back on sway's move.
    void resized(QWidget* window, bool bySway);
    // The window is to be on every workspace: sticky once sway has taken it.
    void keepOnEveryWorkspace(QWidget* window);
    void forget(QWidget* window);

private:
    void movedBySway(QWidget* window, std::optional<double> opacity);

    SizeHold& sizeHold_;
    QHash<QWidget*, QPoint> pending_;  // where to put a window back once sway moved it
    QSet<QWidget*> opacityTold_;       // told to sway since the window was last shown
    QSet<QWidget*> shownBefore_;
    QSet<QWidget*> sticky_;  // to be on every workspace
    QSet<std::uint32_t> focusRefused_;  // windows sway has a no_focus rule for
};

}  // namespace desktop::qt::sway
