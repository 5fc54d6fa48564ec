#pragma once
// Tiling window managers (i3, sway) tile every window whose size is free, with
// a title bar, and float fixed-size ones. A window is held at its size from
// its show until the window manager has taken it, then its size is free again:
// floated, it stays floating, and elsewhere nothing else changes. A window
// manager that frames the window has taken it by its first expose; one that
// does not (sway's XWayland) decides later, unseen: there the size is freed at
// the first press on the window, before any move, grip or roll-up can follow.
// Re-held at each show, since a hidden window is taken anew.
// A window the program placed itself is put back where it asked to be: i3
// offsets a floating window by the title bar it then leaves out.
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>

class QWidget;
class QWindow;

namespace desktop::qt {

class SizeHold : public QObject {
public:
    using QObject::QObject;

    // At the window's show, before Qt maps it.
    void hold(QWidget* window);
    // Its first expose after the show, and a press on it.
    void exposed(QWindow* handle);
    void pressed(QWindow* handle);
    // Where the program placed a held window, handed out once (for sway, which
    // centres the window as it takes it).
    std::optional<QPoint> takeAsked(QWidget* window);
    bool held(QWidget* window) const { return held_.contains(window); }

private:
    QWidget* heldWidget(QWindow* handle) const;
    void release(QWidget* window, bool backInPlace);

    QHash<QWidget*, std::optional<QPoint>> held_;  // where the program placed it
};

}  // namespace desktop::qt
