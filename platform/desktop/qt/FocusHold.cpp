#include "platform/desktop/qt/FocusHold.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <optional>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/SwayIpc.h"
#include "platform/desktop/qt/Workspaces.h"

namespace desktop::qt {

using namespace ewmh;

namespace {

xcb_window_t nativeOf(QWidget* w) { return xcb_window_t(w->winId()); }

// A focus set on the window itself, not one passing through it or following
// the pointer, and not a keyboard grab's.
bool focusSetOn(const xcb_focus_in_event_t& e) {
    const bool byGrab = e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB;
    const bool itself = e.detail == XCB_NOTIFY_DETAIL_ANCESTOR || e.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
                        e.detail == XCB_NOTIFY_DETAIL_NONLINEAR;
    return !byGrab && itself;
}

// The events this connection selects on another program's window.
std::uint32_t selectedEvents(xcb_connection_t* c, xcb_window_t w) {
    auto r = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return r ? r->your_event_mask : std::uint32_t(XCB_EVENT_MASK_NO_EVENT);
}

void selectEvents(xcb_connection_t* c, xcb_window_t w, std::uint32_t events) {
    // A window manager's window may be gone already: no error reaches Qt.
    xcb_discard_reply(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &events).sequence);
}

}  // namespace

FocusHold::FocusHold() {
    watch_.setSingleShot(true);
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { stopWatching(); });
}

FocusHold::~FocusHold() {
    if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FocusHold::give(QWidget* window) {
    xcb_connection_t* c = xcb();
    // sway turns an activation into an urgency hint; it is asked through its IPC.
    if (!c || !window || !window->isVisible() || sway::running()) return;
    stopWatching();
    ++round_;
    window_ = window;
    asksLeft_ = kAsksAgain;
    // Every request sent so far (the going window's unmap) handled first, so
    // the time asked with is later than the window manager's answer to it.
    syncWithServer(c);
    ask(c, false);
    wmWindow_ = supportingWmWindow(c);
    if (wmWindow_ == XCB_WINDOW_NONE) return;
    selectedBefore_ = selectedEvents(c, wmWindow_);
    selectEvents(c, wmWindow_, selectedBefore_ | XCB_EVENT_MASK_FOCUS_CHANGE);
    xcb_flush(c);
    if (!filtering_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    watch_.start();
}

void FocusHold::ask(xcb_connection_t* c, bool again) {
    if (!window_ || !window_->isVisible()) return;
    // The user went to another workspace: the window manager's focus there is
    // the user's doing, and asking again would take the user back.
    if (again && workspaces::elsewhere(c, nativeOf(window_))) {
        asksLeft_ = 0;
        return;
    }
    const std::optional<xcb_timestamp_t> now = serverTime();
    if (!now) return;
    xcb_window_t active = XCB_WINDOW_NONE;
    if (QWindow* f = QGuiApplication::focusWindow(); f && f != window_->windowHandle())
        active = xcb_window_t(f->winId());
    // Asked again, only the window manager's own window has the focus: no
    // window the user works in is to be kept from a program taking it, and the
    // request finishes the user's own action, as a pager's does. A window
    // manager may turn an application's request down after the user's last key.
    requestActivation(c, nativeOf(window_), active, *now, again ? Activation::User : Activation::Program);
}

bool FocusHold::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    (void)result;
    if (wmWindow_ == XCB_WINDOW_NONE || eventType != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_FOCUS_IN) return false;
    const auto& in = *reinterpret_cast<const xcb_focus_in_event_t*>(e);
    if (in.event != wmWindow_ || !focusSetOn(in)) return false;
    if (asksLeft_ > 0) {
        --asksLeft_;
        // Out of Qt's event handling: asking takes a round trip of its own.
        QMetaObject::invokeMethod(
            this,
            [this, round = round_] {
                if (round != round_) return;  // another window given the focus since
                if (xcb_connection_t* c = xcb()) ask(c, true);
                if (asksLeft_ == 0) stopWatching();
            },
            Qt::QueuedConnection);
    }
    return true;  // a window Qt knows nothing of
}

void FocusHold::stopWatching() {
    watch_.stop();
    if (wmWindow_ != XCB_WINDOW_NONE) {
        if (xcb_connection_t* c = xcb()) {
            selectEvents(c, wmWindow_, selectedBefore_);
            xcb_flush(c);
        }
    }
    wmWindow_ = XCB_WINDOW_NONE;
}

}  // namespace desktop::qt
