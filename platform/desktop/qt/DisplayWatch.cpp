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

bool DisplayLayout::operator==(const DisplayLayout& o) const {
    return screens == o.screens && SamePanel(panel, o.panel) && metrics.widthTwips == o.metrics.widthTwips &&
           metrics.heightTwips == o.metrics.heightTwips && metrics.twipsPerPixelX == o.metrics.twipsPerPixelX &&
           metrics.twipsPerPixelY == o.metrics.twipsPerPixelY;
}

bool LayoutGate::changed(DisplayLayout now) {
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
}

// Only what concerns a panel counts: a window mapped with a strut, a panel's
// window going or moving, a strut or the work area changed. Windows without a strut
// (the notes among them) come and go at the cost of one look at each.
bool PanelEvents::concerns(const xcb_generic_event_t* ev, const LookInto& look) {
    switch (ev->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (p->window == a_.root)
                return p->atom == a_.workArea || p->atom == a_.currentDesktop || a_.screenWorkAreas.count(p->atom);
            if (p->atom != a_.strutPartial && p->atom != a_.strut) return false;
            if (strutWindows_.count(p->window)) return true;
            // A window that writes its strut only once it is mapped.
            const auto waiting = await_.find(p->window);
            if (waiting == await_.end()) return false;
            const xcb_window_t top = waiting->second;
            const Look found = look(top);
            if (!found.holder) return false;
            std::erase_if(await_, [top](const auto& w) { return w.second == top; });
            follow(top, *found.holder);
            return true;
        }
        case XCB_MAP_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            if (strutWindows_.count(m->window)) return true;  // a panel shown again inside its frame
            if (m->event != a_.root) return false;
            const Look found = look(m->window);
            if (!found.holder) {
                await(m->window, found.looked);
                return false;
            }
            follow(m->window, *found.holder);
            return true;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
            return panelTops_.count(u->window) || strutWindows_.count(u->window);
        }
        case XCB_CONFIGURE_NOTIFY: {
            // A panel that moves keeps another part of the screen it
            // lands on, whether or not it rewrites its strut.
            const auto* m = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
            return panelTops_.count(m->window) || strutWindows_.count(m->window);
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
            std::erase_if(await_, [d](const auto& w) { return w.first == d->window || w.second == d->window; });
            return panelTops_.erase(d->window) + strutWindows_.erase(d->window) > 0;
        }
        default: return false;
    }
}

void PanelEvents::follow(xcb_window_t top, xcb_window_t holder) {
    panelTops_.insert(top);
    if (strutWindows_.insert(holder).second && select_)
        select_(holder, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void PanelEvents::await(xcb_window_t top, const std::vector<xcb_window_t>& looked) {
    for (xcb_window_t w : looked)
        if (!strutWindows_.count(w) && await_.emplace(w, top).second && select_)
            select_(w, XCB_EVENT_MASK_PROPERTY_CHANGE);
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

DisplayLayout DisplayWatch::Now() { return DisplayLayout{screens(), panel(), screenMetrics()}; }

void DisplayWatch::onChange(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (handler_ && !started_) Start();
}

void DisplayWatch::Start() {
    auto* app = qGuiApp;
    if (!app) return;
    started_ = true;
    gate_.emplace(Now());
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
    PanelEvents::Atoms a;
    a.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* names[] = {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"};
    xcb_atom_t* atoms[] = {&a.workArea, &a.currentDesktop, &a.strutPartial, &a.strut};
    constexpr int n = sizeof(names) / sizeof(names[0]);
    xcb_intern_atom_cookie_t cookies[n];
    for (int i = 0; i < n; ++i) cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < n; ++i)
        if (auto r = ewmh::own(xcb_intern_atom_reply(c, cookies[i], nullptr))) *atoms[i] = r->atom;
    // The work areas of each screen on the first desktops (muffin, marco).
    for (int d = 0; d < kScreenWorkAreaDesktops; ++d) {
        const std::string name = "_GTK_WORKAREAS_D" + std::to_string(d);
        if (auto r = ewmh::own(
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr)))
            a.screenWorkAreas.insert(r->atom);
    }
    const xcb_window_t root = a.root;
    events_.emplace(std::move(a), [this](xcb_window_t w, std::uint32_t events) { Select(w, events); });
    // The root's work area, and the panels that come and go (not every
    // window manager publishes a work area, nor changes it for each screen).
    Select(root, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    // A panel that moves to another screen changes its strut, which a window
    // manager with one work area for all screens need not answer; a panel inside
    // a frame is seen going only on its own window.
    std::vector<std::pair<xcb_window_t, std::vector<xcb_window_t>>> without;
    for (const ewmh::StrutWindow& w : ewmh::mappedStrutWindows(x_, &without)) events_->follow(w.top, w.holder);
    for (const auto& [top, looked] : without) events_->await(top, looked);
    xEvents_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(xEvents_.get(), &QSocketNotifier::activated, this, [this] { ReadX(); });
}

void DisplayWatch::Select(xcb_window_t w, std::uint32_t events) {
    xcb_change_window_attributes(x_, w, XCB_CW_EVENT_MASK, &events);
    xcb_flush(x_);
}

void DisplayWatch::ReadX() {
    bool changed = false;
    const PanelEvents::LookInto holder = [this](xcb_window_t top) {
        PanelEvents::Look look;
        if (auto found = ewmh::strutWithin(x_, top, &look.looked)) look.holder = found->first;
        return look;
    };
    while (xcb_generic_event_t* ev = xcb_poll_for_event(x_)) {
        changed = events_->concerns(ev, holder) || changed;
        std::free(ev);
    }
    if (xcb_connection_has_error(x_)) xEvents_->setEnabled(false);  // the server went away
    if (changed) Changed();
}

void DisplayWatch::Changed() {
    if (handler_) settle_.start();
}

void DisplayWatch::Settled() {
    if (gate_ && gate_->changed(Now()) && handler_) handler_();
}

}  // namespace desktop::qt
