#pragma once
// What the program asks of the window manager for its top-level windows: no
// taskbar or pager entry, keep-above, opacity, showing without activation, and
// the window manager's own move and resize. The hints are applied again
// whenever a window is mapped anew or its native window is recreated.
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <optional>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/FocusHold.h"
#include "platform/desktop/qt/OwnMoveResize.h"
#include "platform/desktop/qt/SizeHold.h"
#include "platform/desktop/qt/SwayWindows.h"

class QMouseEvent;

namespace desktop::qt {

class WindowManager : public QObject {
public:
    WindowManager() : sway_(sizeHold_) {}
    ~WindowManager() override;

    // Before the first map: frameless, no taskbar or pager entry when asked.
    void prepareTopLevel(QWidget* window, bool skipTaskbar);
    void setOpacity(QWidget* window, double opacity);
    void setKeepAbove(QWidget* window, bool above);
    void showWithoutActivating(QWidget* window);
    // The window asks for attention until it is activated; assistive
    // technology is told too.
    void demandAttention(QWidget* window);
    // The window focused at the user's command where the window manager
    // honours no program's own request (sway's default), and held.
    void giveFocus(QWidget* window);
    // The window, activated by the toolkit, kept focused against the window
    // manager's own late fallback when another window goes.
    void holdFocus(QWidget* window);
    // On every workspace, as the panel it sits beside, at each map.
    void showOnEveryWorkspace(QWidget* window);
    // On a workspace the user is not on (where its iconic state is no minimize).
    bool onAnotherWorkspace(QWidget* window);
    // About to be shown: mapped on the workspace the user is on.
    void bringToCurrentWorkspace(QWidget* window);
    void startSystemMove(QWidget* window);
    void startSystemResize(QWidget* window, Qt::Edges edges);
    void releaseCapture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct WindowHints {
        bool skipTaskbar = false;
        std::optional<bool> above;
        std::optional<double> opacity;
        bool opacityRewritten = false;  // written again since the window was last shown
        bool attention = false;   // asked for, until the window is activated
        bool raiseWhenExposed = false;  // raised once the window manager has mapped it
        bool stateCheckWhenExposed = false;  // shown again: its state looked at once mapped
        bool everyWorkspace = false;
    };

    WindowHints& hintsFor(QWidget* window);

    // The events of a window's native handle (every child's presses reach it)
    // and of the top-level widget, one handler each.
    void onWindowEvent(QWindow* handle, QEvent* event);
    void onWidgetEvent(QWidget* window, QEvent* event);
    void onPress(QWindow* handle, const QMouseEvent& press);
    void onRelease(const QMouseEvent& release);
    void onExposed(QWindow* handle);
    void onActivated(QWidget* window);
    void onShown(QWidget* window);
    void onNativeWindowMade(QWidget* window);
    void askStateAgainIfDropped(QWidget* window, const WindowHints& hints);

    void rewriteOpacitySoon(QWidget* window);
    static constexpr int kOpacityAgainMs = 500;
    void applyHints(QWidget* window, bool beforeMap);
    // The window manager's move (no edges) or resize; false when it will not.
    bool askMoveResize(QWidget* window, Qt::Edges edges);

    void raiseWithoutFocus(xcb_connection_t* c, xcb_window_t window);
    void keepOnEveryWorkspace(xcb_connection_t* c, xcb_window_t window, bool beforeMap);

    // The window-state atoms, asked for once.
    const ewmh::Atoms& atoms(xcb_connection_t* c);

    std::optional<ewmh::Atoms> atoms_;
    QHash<QWidget*, WindowHints> hints_;
    std::optional<QPoint> leftPress_;  // where the left button last went down, on the screen
    // The window manager has this press's move or resize: motions that reach
    // the window before it takes the pointer (sway's XWayland) ask for no second one.
    bool pressHandedOver_ = false;
    // The window whose move or resize was asked of the window manager by this
    // press; a release that still reaches the program came before it took the pointer.
    std::optional<xcb_window_t> askedOf_;
    OwnMoveResize ownMoveResize_;
    SizeHold sizeHold_;  // fixed size until the window manager has taken the window
    sway::Windows sway_;  // told of the windows' events; acts in a sway session only
    FocusHold focusHold_;
};

}  // namespace desktop::qt
