#include "platform/desktop/qt/DisplayWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/ScreenAndPanel.h"

namespace desktop::qt {

namespace {

// A screen change comes as several events (the outputs, then the window
// manager's new work area, then the panel moving over): one look after
// they stop.
constexpr int kSettleMs = 150;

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
    if (started_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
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

    xcb_connection_t* c = ewmh::xcb();
    if (!c) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = ewmh::own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WORKAREA"), nullptr));
    if (atom) workArea_ = atom->atom;
    // Our mask on the root is Qt's too: add to it, take nothing away. Without
    // a published work area a panel is seen only when it is mapped.
    auto attributes = ewmh::own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr));
    std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (!ewmh::publishesWorkArea(c)) mask |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void DisplayWatch::WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, [this] { Changed(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { Changed(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { Changed(); });
}

void DisplayWatch::Changed() {
    if (handler_) settle_.start();
}

bool DisplayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    switch (ev->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        if (p->window == root_ && p->atom == workArea_) Changed();
        break;
    }
    case XCB_MAP_NOTIFY:
        if (static_cast<const xcb_map_notify_event_t*>(message)->event == root_) Changed();
        break;
    case XCB_UNMAP_NOTIFY:
        if (static_cast<const xcb_unmap_notify_event_t*>(message)->event == root_) Changed();
        break;
    case XCB_DESTROY_NOTIFY:
        if (static_cast<const xcb_destroy_notify_event_t*>(message)->event == root_) Changed();
        break;
    case XCB_REPARENT_NOTIFY:
        if (static_cast<const xcb_reparent_notify_event_t*>(message)->event == root_) Changed();
        break;
    default: break;
    }
    return false;  // Qt handles them as well
}

void DisplayWatch::Settled() {
    Layout now = Now();
    if (now == last_) return;
    last_ = std::move(now);
    if (handler_) handler_();
}

}  // namespace desktop::qt
