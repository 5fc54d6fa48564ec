#include "platform/desktop/qt/DisplayWatch.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/ScreenAndPanel.h"
#include "platform/desktop/qt/X11Display.h"

namespace desktop::qt {

namespace {

// A screen change comes as several events (the outputs, then the window
// manager's new work area, then the panel moving over): one look after
// they stop.
constexpr int kSettleMs = 150;
// Desktops whose per-screen work areas are watched: the desks' four.
constexpr int kScreenWorkAreaDesktops = 4;

bool SamePanel(const std::optional<Panel>& a, const std::optional<Panel>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->edge == b->edge && a->rect == b->rect);
}

}  // namespace

bool DisplayWatch::Layout::operator==(const Layout& o) const {
    return screens == o.screens && SamePanel(panel, o.panel) && metrics.widthTwips == o.metrics.widthTwips &&
           metrics.heightTwips == o.metrics.heightTwips && metrics.twipsPerPixelX == o.metrics.twipsPerPixelX &&
           metrics.twipsPerPixelY == o.metrics.twipsPerPixelY;
}

DisplayWatch::DisplayWatch() {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
}

DisplayWatch::~DisplayWatch() {
    xEvents_.reset();
    if (x_) xcb_disconnect(x_);
}

DisplayWatch::Layout DisplayWatch::Now() { return Layout{screens(), panel(), screenMetrics()}; }

void DisplayWatch::onChange(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (handler_ && !started_) Start();
}

void DisplayWatch::Start() {
    auto* app = qGuiApp;
    if (!app) return;
    started_ = true;
    last_ = Now();
    QObject::connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        WatchScreen(s);
        Changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, this, [this] { Changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { Changed(); });
    for (QScreen* s : QGuiApplication::screens()) WatchScreen(s);
}

void DisplayWatch::watchPanels() {
    if (!started_ || x_ || !ewmh::xcb()) return;
    WatchX();
    // A panel that came or went before the watch began is seen now.
    Changed();
}

void DisplayWatch::WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, [this] { Changed(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { Changed(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { Changed(); });
}

void DisplayWatch::WatchX() {
    xcb_connection_t* c = TakeDisplayConnection();
    if (!c) c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    x_ = c;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* names[] = {"_NET_WORKAREA", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"};
    xcb_atom_t* atoms[] = {&workArea_, &strutPartial_, &strut_};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i) cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < 3; ++i)
        if (auto r = ewmh::own(xcb_intern_atom_reply(c, cookies[i], nullptr))) *atoms[i] = r->atom;
    // The work areas of each screen on the first desktops (muffin, marco).
    for (int d = 0; d < kScreenWorkAreaDesktops; ++d) {
        const std::string name = "_GTK_WORKAREAS_D" + std::to_string(d);
        if (auto r = ewmh::own(
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr)))
            screenWorkAreas_.insert(r->atom);
    }
    // The root's work area, and the panels that come and go (not every
    // window manager publishes a work area, nor changes it for each screen).
    Select(root_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    WatchStruts();
    xEvents_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(xEvents_.get(), &QSocketNotifier::activated, this, [this] { ReadX(); });
}

void DisplayWatch::Select(xcb_window_t w, std::uint32_t events) {
    xcb_change_window_attributes(x_, w, XCB_CW_EVENT_MASK, &events);
    xcb_flush(x_);
}

// A panel that moves to another screen changes its strut, which a window
// manager with one work area for all screens need not answer; a panel inside
// a frame is seen going only on its own window.
void DisplayWatch::WatchStruts() {
    for (const ewmh::StrutWindow& w : ewmh::mappedStrutWindows(x_)) Follow(w.top, w.holder);
}

void DisplayWatch::Follow(xcb_window_t top, xcb_window_t holder) {
    panelTops_.insert(top);
    if (strutWindows_.insert(holder).second)
        Select(holder, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

// Only what concerns a panel counts: a window mapped with a strut, a panel's
// window going or moving, a strut or the work area changed. Windows without a strut
// (the notes among them) come and go at the cost of one look at each.
void DisplayWatch::ReadX() {
    bool changed = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(x_)) {
        switch (ev->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                if ((p->window == root_ && (p->atom == workArea_ || screenWorkAreas_.count(p->atom))) ||
                    ((p->atom == strutPartial_ || p->atom == strut_) && strutWindows_.count(p->window)))
                    changed = true;
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
                if (strutWindows_.count(m->window)) {
                    changed = true;  // a panel shown again inside its frame
                    break;
                }
                if (m->event != root_) break;
                if (auto found = ewmh::strutWithin(x_, m->window)) {
                    Follow(m->window, found->first);
                    changed = true;
                }
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
                if (panelTops_.count(u->window) || strutWindows_.count(u->window)) changed = true;
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                // A panel that moves keeps another part of the screen it
                // lands on, whether or not it rewrites its strut.
                const auto* m = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
                if (panelTops_.count(m->window) || strutWindows_.count(m->window)) changed = true;
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
                if (panelTops_.erase(d->window) + strutWindows_.erase(d->window)) changed = true;
                break;
            }
            default: break;
        }
        std::free(ev);
    }
    if (xcb_connection_has_error(x_)) xEvents_->setEnabled(false);  // the server went away
    if (changed) Changed();
}

void DisplayWatch::Changed() {
    if (handler_) settle_.start();
}

void DisplayWatch::Settled() {
    Layout now = Now();
    if (now == last_) return;
    last_ = std::move(now);
    if (handler_) handler_();
}

}  // namespace desktop::qt
