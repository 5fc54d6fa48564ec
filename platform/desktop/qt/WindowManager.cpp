#include "platform/desktop/qt/WindowManager.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

#include "platform/desktop/qt/DesktopEntry.h"
#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/Workspaces.h"

namespace desktop::qt {

using namespace ewmh;

namespace {

QWidget* topLevel(QWidget* w) { return w ? w->window() : nullptr; }

// A position in Qt's device-independent pixels as the X server counts them.
QPoint nativePoint(QWidget* w, QPoint p) {
    const qreal ratio = w->devicePixelRatioF();
    return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
}

// The native window, created if need be.
xcb_window_t nativeOf(QWidget* w) { return xcb_window_t(w->winId()); }

bool mapped(QWidget* w) { return w->windowHandle() && w->windowHandle()->isVisible(); }

}  // namespace

WindowManager::~WindowManager() {
    for (auto it = hints_.begin(); it != hints_.end(); ++it) it.key()->removeEventFilter(this);
}

WindowManager::WindowHints& WindowManager::hintsFor(QWidget* w) {
    auto it = hints_.find(w);
    if (it != hints_.end()) return *it;
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this, w] {
        hints_.remove(w);
        sway_.forget(w);
    });
    return *hints_.insert(w, WindowHints{});
}

void WindowManager::applyHints(QWidget* w, bool beforeMap) {
    const WindowHints h = hints_.value(w);
    if (h.opacity && w->windowHandle()) w->windowHandle()->setOpacity(*h.opacity);
    xcb_connection_t* c = xcb();
    if (!c) return;
    const xcb_window_t win = nativeOf(w);
    // Qt may have asked for the map already (leaving the minimized state maps
    // a hidden window at once), so the window manager can be taking the window
    // while the property is written: ask it as well. It handles the requests
    // after that map, and drops them for a window it does not manage yet.
    const Atoms& a = atoms(c);
    if (beforeMap) writeStateProperty(c, a, win, h.skipTaskbar, h.above, h.everyWorkspace);
    TieToDesktopEntry(c, win);
    requestState(c, a, win, h.skipTaskbar, a.skipTaskbar, a.skipPager);
    if (h.above) requestState(c, a, win, *h.above, a.above, XCB_ATOM_NONE);
    if (h.everyWorkspace) keepOnEveryWorkspace(c, win, beforeMap);
}

// Both ways: openbox and KWin read _NET_WM_DESKTOP, xfwm4 and i3 the sticky
// state (xfwm4 takes the desktop 0xFFFFFFFF for its last workspace).
void WindowManager::keepOnEveryWorkspace(xcb_connection_t* c, xcb_window_t win, bool beforeMap) {
    const Atoms& a = atoms(c);
    if (!beforeMap) requestState(c, a, win, true, a.sticky, XCB_ATOM_NONE);
    workspaces::put(c, win, workspaces::kEvery, beforeMap);
}

const ewmh::Atoms& WindowManager::atoms(xcb_connection_t* c) {
    if (!atoms_) atoms_ = internAtoms(c);
    return *atoms_;
}

void WindowManager::prepareTopLevel(QWidget* window, bool skipTaskbar) {
    QWidget* w = topLevel(window);
    if (!w) return;
    hintsFor(w).skipTaskbar = skipTaskbar;
    w->winId();
    if (QWindow* h = w->windowHandle()) h->installEventFilter(this);  // sees the presses of every child
    applyHints(w, !mapped(w));
}

void WindowManager::setOpacity(QWidget* window, double opacity) {
    QWidget* w = topLevel(window);
    if (!w) return;
    if (!std::isfinite(opacity)) opacity = 1.0;
    opacity = std::clamp(opacity, 0.0, 1.0);
    hintsFor(w).opacity = opacity;
    w->winId();
    // On xcb this writes _NET_WM_WINDOW_OPACITY = round(opacity * 0xFFFFFFFF) on
    // the native window, and Qt writes it again whenever that window is recreated.
    w->setWindowOpacity(opacity);
    if (QWindow* h = w->windowHandle()) h->setOpacity(opacity);  // the widget keeps it in 1/255 steps
    flushX();
    sway_.opacitySet(w, opacity);
}

void WindowManager::setKeepAbove(QWidget* window, bool above) {
    QWidget* w = topLevel(window);
    if (!w) return;
    hintsFor(w).above = above;
    w->winId();
    xcb_connection_t* c = xcb();
    if (!c) {
        // No window manager protocol to talk to: the flag recreates the native
        // window, which is acceptable off X11 only.
        const bool wasVisible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, above);
        if (wasVisible) showWithoutActivating(w);
        return;
    }
    const xcb_window_t win = nativeOf(w);
    if (mapped(w)) requestState(c, atoms(c), win, above, atoms(c).above, XCB_ATOM_NONE);
    else writeStateProperty(c, atoms(c), win, hints_.value(w).skipTaskbar, above, hints_.value(w).everyWorkspace);
}

void WindowManager::showWithoutActivating(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w) return;
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->winId();
    QWindow* h = w->windowHandle();
    const QVariant before = h ? h->property("_q_showWithoutActivating") : QVariant();
    if (h) h->setProperty("_q_showWithoutActivating", true);
    sway_.showingWithoutFocus(w);
    w->show();
    if (h) h->setProperty("_q_showWithoutActivating", before);
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
    flushX();
}

bool WindowManager::askMoveResize(QWidget* w, Qt::Edges edges) {
    if (xcb_connection_t* c = xcb(); c && leftPress_) {
        // A quick click: the button is up already, so there is nothing to follow.
        if (!leftButtonHeld(c, nativeOf(w))) {
            pressHandedOver_ = true;
            return true;
        }
        if (requestMoveResize(c, nativeOf(w), nativePoint(w, *leftPress_), moveResizeDirection(edges))) {
            pressHandedOver_ = true;
            askedOf_ = nativeOf(w);
            return true;
        }
    }
    QWindow* h = w->windowHandle();
    if (h && (edges ? h->startSystemResize(edges) : h->startSystemMove())) {
        pressHandedOver_ = true;
        flushX();
        return true;
    }
    return false;
}

// Both follow a held left button, as the press that asks for them does; with
// the button up there is nothing to follow.
void WindowManager::startSystemMove(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w || !(QGuiApplication::mouseButtons() & Qt::LeftButton) || pressHandedOver_) return;
    w->winId();
    if (!askMoveResize(w, {})) ownMoveResize_.start(w, {});
}

void WindowManager::startSystemResize(QWidget* window, Qt::Edges edges) {
    QWidget* w = topLevel(window);
    if (!w || !edges || !(QGuiApplication::mouseButtons() & Qt::LeftButton) || pressHandedOver_) return;
    w->winId();
    if (!askMoveResize(w, edges)) ownMoveResize_.start(w, edges);
}

void WindowManager::releaseCapture() {
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
    flushX();
}

void WindowManager::showOnEveryWorkspace(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w) return;
    hintsFor(w).everyWorkspace = true;
    sway_.keepOnEveryWorkspace(w);
    w->winId();
    applyHints(w, !mapped(w));
    flushX();
}

bool WindowManager::onAnotherWorkspace(QWidget* window) {
    QWidget* w = topLevel(window);
    xcb_connection_t* c = xcb();
    // Also a window asked to be on every one: a window manager may not honour it.
    return w && c && workspaces::elsewhere(c, nativeOf(w));
}

// openbox gives a window mapped again the workspace shown; others keep the
// one it had, which the property written before the map now names.
void WindowManager::bringToCurrentWorkspace(QWidget* window) {
    QWidget* w = topLevel(window);
    xcb_connection_t* c = xcb();
    if (!w || !c || mapped(w) || hints_.value(w).everyWorkspace) return;
    if (const std::optional<std::uint32_t> here = workspaces::current(c)) workspaces::put(c, nativeOf(w), *here, true);
}

void WindowManager::giveFocus(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w) return;
    sway_.focus(w);
    focusHold_.give(w);
}

void WindowManager::holdFocus(QWidget* window) {
    if (QWidget* w = topLevel(window)) focusHold_.give(w);
}

void WindowManager::demandAttention(QWidget* window) {
    QWidget* w = topLevel(window);
    if (!w || w->isActiveWindow()) return;
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    xcb_connection_t* c = xcb();
    if (!c) {
        QApplication::alert(w);
        return;
    }
    hintsFor(w).attention = true;
    w->winId();
    // Asked after the map that showing the window sent: the window manager
    // takes the request once it manages the window.
    requestState(c, atoms(c), nativeOf(w), true, atoms(c).demandsAttention, XCB_ATOM_NONE);
    // A window that asks for attention under the one the user works in would
    // not be seen: it is raised too, without the focus.
    if (w->windowHandle() && w->windowHandle()->isExposed()) raiseWithoutFocus(c, nativeOf(w));
    else hintsFor(w).raiseWhenExposed = true;
    flushX();
}

// Once the window manager has mapped the window: mutter and muffin stack a
// window shown without the focus under the active one only then, and marco
// would give the focus to a window whose user time it read while taking it.
void WindowManager::raiseWithoutFocus(xcb_connection_t* c, xcb_window_t window) {
    if (!requestRaise(c, window)) raiseAsOfNow(c, window);
    flushX();
}

// mutter 43 on XWayland draws a window opaque when its opacity was written
// before the compositor joined the X window to its Wayland surface, which it
// does some time after the map, unseen by the client: the property is written
// again, unchanged, at the first expose and once more a little later.
void WindowManager::rewriteOpacitySoon(QWidget* w) {
    auto again = [w = QPointer<QWidget>(w), win = nativeOf(w)] {
        xcb_connection_t* c = xcb();
        if (c && w && mapped(w) && nativeOf(w) == win) rewriteOpacity(c, win);
    };
    again();
    QTimer::singleShot(kOpacityAgainMs, this, again);
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWindowType()) onWindowEvent(static_cast<QWindow*>(watched), event);
    else if (watched->isWidgetType()) onWidgetEvent(static_cast<QWidget*>(watched), event);
    return QObject::eventFilter(watched, event);
}

void WindowManager::onWindowEvent(QWindow* handle, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: return onPress(handle, *static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return onRelease(*static_cast<QMouseEvent*>(event));
        case QEvent::Expose:
            if (handle->isExposed()) onExposed(handle);
            return;
        default: return;
    }
}

void WindowManager::onWidgetEvent(QWidget* w, QEvent* event) {
    if (!hints_.contains(w)) return;
    switch (event->type()) {
        case QEvent::WindowActivate: return onActivated(w);
        case QEvent::Show:
            if (!event->spontaneous()) onShown(w);
            return;
        case QEvent::Move: return sway_.moved(w, event->spontaneous(), hints_[w].opacity);
        case QEvent::Resize: return sway_.resized(w, event->spontaneous());
        case QEvent::WinIdChange:
            if (w->internalWinId()) onNativeWindowMade(w);
            return;
        default: return;
    }
}

void WindowManager::onPress(QWindow* handle, const QMouseEvent& press) {
    if (press.button() == Qt::LeftButton) {
        leftPress_ = press.globalPosition().toPoint();
        pressHandedOver_ = false;
        askedOf_.reset();
    }
    sizeHold_.pressed(handle);
    sway_.pressed(handle);
}

// The release came before the window manager took the pointer: its move or
// resize would follow a button that is up.
void WindowManager::onRelease(const QMouseEvent& release) {
    if (!askedOf_ || release.button() != Qt::LeftButton) return;
    if (xcb_connection_t* c = xcb()) cancelMoveResize(c, *askedOf_);
    askedOf_.reset();
}

void WindowManager::onExposed(QWindow* handle) {
    sizeHold_.exposed(handle);
    QWidget* w = QWidget::find(WId(handle->winId()));
    if (!w || !hints_.contains(w)) return;
    WindowHints& h = hints_[w];
    if (h.opacity && !h.opacityRewritten) {
        h.opacityRewritten = true;
        rewriteOpacitySoon(w);
    }
    if (h.raiseWhenExposed) {
        h.raiseWhenExposed = false;
        if (xcb_connection_t* c = xcb()) raiseWithoutFocus(c, nativeOf(w));
    }
    if (h.stateCheckWhenExposed) {
        h.stateCheckWhenExposed = false;
        askStateAgainIfDropped(w, h);
    }
}

// A window manager still letting go of the window after its last hide when
// the show wrote the state erases that state as it does, and manages the
// window anew without it (openbox under load): once the window is mapped, what
// is missing is asked for.
void WindowManager::askStateAgainIfDropped(QWidget* w, const WindowHints& h) {
    xcb_connection_t* c = xcb();
    if (!c) return;
    const Atoms& a = atoms(c);
    const xcb_window_t win = nativeOf(w);
    const std::vector<xcb_atom_t> state = readAtomList(c, win, a.state);
    auto has = [&state](xcb_atom_t atom) { return std::find(state.begin(), state.end(), atom) != state.end(); };
    if (has(a.skipTaskbar) != h.skipTaskbar) requestState(c, a, win, h.skipTaskbar, a.skipTaskbar, a.skipPager);
    if (h.above && has(a.above) != *h.above) requestState(c, a, win, *h.above, a.above, XCB_ATOM_NONE);
    if (h.everyWorkspace && (!has(a.sticky) || workspaces::of(c, win) != workspaces::kEvery))
        keepOnEveryWorkspace(c, win, false);
}

void WindowManager::onActivated(QWidget* w) {
    WindowHints& h = hints_[w];
    if (!h.attention) return;
    h.attention = false;
    if (xcb_connection_t* c = xcb())
        requestState(c, atoms(c), nativeOf(w), false, atoms(c).demandsAttention, XCB_ATOM_NONE);
}

// Show comes before Qt maps the window: the property is still ours to write,
// and the window manager erases it when a window is withdrawn.
void WindowManager::onShown(QWidget* w) {
    hints_[w].opacityRewritten = false;
    sway_.shown(w);  // a window shown again is taken anew
    if (xcb() && !mapped(w)) {
        sizeHold_.hold(w);
        hints_[w].stateCheckWhenExposed = true;
    }
    applyHints(w, !mapped(w));
}

void WindowManager::onNativeWindowMade(QWidget* w) {
    if (QWindow* h = w->windowHandle()) h->installEventFilter(this);
    applyHints(w, !mapped(w));
}

}  // namespace desktop::qt
