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
#include "platform/desktop/qt/OwnMoveResize.h"
#include "platform/desktop/qt/SizeHold.h"
#include "platform/desktop/qt/SwayIpc.h"

namespace desktop::qt {

class WindowManager : public QObject {
public:
    WindowManager() = default;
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
    // honours no program's own request (sway's default).
    void giveFocus(QWidget* window);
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
        bool swayOpacitySet = false;  // told to sway since the window was last shown
        bool opacityRewritten = false;  // written again since the window was last shown
        bool attention = false;   // asked for, until the window is activated
        bool raiseWhenExposed = false;  // raised once the window manager has mapped it
    };

    WindowHints& hintsFor(QWidget* window);
    void rewriteOpacitySoon(QWidget* window);
    static constexpr int kOpacityAgainMs = 500;
    void applyHints(QWidget* window, bool beforeMap);
    // The window manager's move (no edges) or resize; false when it will not.
    bool askMoveResize(QWidget* window, Qt::Edges edges);

    void raiseWithoutFocus(xcb_connection_t* c, xcb_window_t window);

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
    sway::Placement swayPlacement_;  // on sway: places kept through its IPC
};

}  // namespace desktop::qt
