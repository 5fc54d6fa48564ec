// What the window manager and the panels write, read as the program reads it:
// a desk of up to three screens and four panel windows (some inside a frame),
// whose properties (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT, _NET_WORKAREA,
// _GTK_WORKAREAS_Dn, _NET_CURRENT_DESKTOP, _NET_SUPPORTED) take any type,
// format and value, whose windows map, unmap, move and go, and whose screens
// change; the display watch hears the X events the server would send it, and
// looks once a burst has settled. Held: the panel lies inside the primary,
// against the edge it names; the launcher placed beside it lies on the
// primary, and wholly there, off the panel, where the panel leaves it room;
// the watch tells of a change only when the layout differs from the one it
// told last, and after each look the layout it holds is the desk's.
#include <QRect>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QtFuzzHost.h"
#include "platform/desktop/qt/DisplayWatch.h"
#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/ScreenAndPanel.h"
#include "winsvc/PerfectBottomRight.h"

namespace {

using desktop::Panel;
using desktop::Rect;
using desktop::qt::DisplayLayout;
using desktop::qt::PanelEvents;
namespace ewmh = desktop::qt::ewmh;

enum : xcb_atom_t {
    kRoot = 1,
    kWorkArea = 100,
    kStrutPartial,
    kStrut,
    kCurrentDesktop,
    kSupported,
    kAreas0 = 110,  // _GTK_WORKAREAS_D0 to D3
    kOther = 120,
};

struct Stored {
    xcb_atom_t type;
    std::uint8_t format;
    std::vector<std::uint8_t> value;
};
using Properties = std::map<xcb_atom_t, Stored>;

struct Window {
    xcb_window_t top = XCB_WINDOW_NONE;
    bool framed = false;  // the strut lies on the client inside the frame
    bool mapped = false, gone = false;
    Rect geometry;
    Properties props;  // the holder's
    xcb_window_t holder() const { return framed ? top + 0x1000 : top; }
};

struct Desk {
    std::vector<Rect> screens;
    float twipsPerPixel = 15;
    Properties root;
    std::vector<Window> windows;
};

// The server's answer to a read (xcb_get_property, offset 0).
ewmh::Property Get(const Properties& props, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    ewmh::Property p;
    auto it = props.find(property);
    if (it == props.end()) return p;
    p.type = it->second.type;
    p.format = it->second.format;
    if (type != it->second.type) return p;
    const std::size_t n = std::min<std::size_t>(it->second.value.size(), std::size_t(longs) * 4);
    p.value.assign(it->second.value.begin(), it->second.value.begin() + long(n));
    return p;
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const QRect r = QRect(a.left, a.top, a.width, a.height) & QRect(b.left, b.top, b.width, b.height);
    if (r.isEmpty()) return std::nullopt;
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

// The desk as the program's readers see it.
class Sources : public desktop::qt::PanelSources {
public:
    explicit Sources(const Desk& d) : d_(d) {}
    bool hasPrimary() override { return !d_.screens.empty(); }
    Rect primary() override { return d_.screens.front(); }
    // As the toolkit's X side has it: one screen's available part is the
    // root's work area on it; with several, the whole screen.
    Rect available() override {
        const Rect g = primary();
        if (severalScreens()) return g;
        const std::vector<std::uint32_t> v = ewmh::items32(Get(d_.root, kWorkArea, XCB_ATOM_CARDINAL, 4));
        if (v.size() < 4) return g;
        const Rect area{int(std::min<std::uint32_t>(v[0], 0xFFFF)), int(std::min<std::uint32_t>(v[1], 0xFFFF)),
                        int(std::min<std::uint32_t>(v[2], 0xFFFF)), int(std::min<std::uint32_t>(v[3], 0xFFFF))};
        return Intersect(g, area).value_or(g);
    }
    bool severalScreens() override { return d_.screens.size() > 1; }
    bool readsX() override { return true; }
    int rootWidth() override {
        int w = 1;
        for (const Rect& s : d_.screens) w = std::max(w, s.left + s.width);
        return w;
    }
    int rootHeight() override {
        int h = 1;
        for (const Rect& s : d_.screens) h = std::max(h, s.top + s.height);
        return h;
    }
    std::vector<desktop::Strut> struts() override {
        std::vector<desktop::Strut> all;
        for (const Window& w : d_.windows) {
            if (!w.mapped || w.gone) continue;
            auto s = ewmh::strutFrom(Get(w.props, kStrutPartial, XCB_ATOM_CARDINAL, 12),
                                     Get(w.props, kStrut, XCB_ATOM_CARDINAL, 12));
            if (!s) continue;
            s->window = w.geometry;
            all.push_back(*s);
        }
        return all;
    }
    std::optional<Rect> screenWorkArea(const Rect& screen) override {
        const std::string name = ewmh::screenWorkAreasName(Get(d_.root, kCurrentDesktop, XCB_ATOM_CARDINAL, 1));
        xcb_atom_t atom = XCB_ATOM_NONE;
        for (int i = 0; i < 4; ++i)
            if (name == "_GTK_WORKAREAS_D" + std::to_string(i)) atom = kAreas0 + xcb_atom_t(i);
        if (atom == XCB_ATOM_NONE) return std::nullopt;  // no such atom on the server
        const auto area = ewmh::screenWorkAreaFrom(Get(d_.root, atom, XCB_ATOM_CARDINAL, 256),
                                                   QRect(screen.left, screen.top, screen.width, screen.height));
        if (!area) return std::nullopt;
        return Rect{area->x(), area->y(), area->width(), area->height()};
    }
    bool publishesWorkArea() override { return Get(d_.root, kWorkArea, XCB_ATOM_CARDINAL, 4).type != XCB_ATOM_NONE; }
    bool sway() override { return false; }
    std::optional<Rect> swayWorkArea(const Rect&) override { return std::nullopt; }

private:
    const Desk& d_;
};

DisplayLayout Now(const Desk& d) {
    Sources s(d);
    desktop::ScreenMetrics m;
    if (!d.screens.empty()) {
        m.twipsPerPixelX = m.twipsPerPixelY = d.twipsPerPixel;
        m.widthTwips = float(d.screens.front().width) * d.twipsPerPixel;
        m.heightTwips = float(d.screens.front().height) * d.twipsPerPixel;
    }
    return DisplayLayout{d.screens, desktop::qt::panelFrom(s), m};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.width > 0 && inner.height > 0 && inner.left >= outer.left && inner.top >= outer.top &&
           inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left <= b.right() && b.left <= a.right() && a.top <= b.bottom() && b.top <= a.bottom();
}

// The panel on its screen, and the launcher placed beside it on the fake desk.
void CheckPlaces(const DisplayLayout& layout) {
    if (layout.screens.empty()) return;
    const Rect& g = layout.screens.front();
    if (layout.panel) {
        const Panel& p = *layout.panel;
        FUZZ_CHECK(Inside(p.rect, g));
        FUZZ_CHECK(p.edge >= 0 && p.edge <= 3);
        const bool against[] = {p.rect.left == g.left, p.rect.top == g.top, p.rect.right() == g.right(),
                                p.rect.bottom() == g.bottom()};
        FUZZ_CHECK(against[p.edge]);
    }
    fuzz::Round round;
    round.fake.screenMetrics = layout.metrics;
    round.fake.panelInfo = layout.panel;
    round.fake.screenRects = layout.screens;
    forms::Form& launcher = *round.host;
    launcher.setWidth(3855);
    launcher.setHeight(1650);
    FUZZ_CHECK(PerfectBottomRight::PlaceBottomRight(launcher) != forms::False);
    const float tpp = layout.metrics.twipsPerPixelX;
    const Rect placed{g.left + int(launcher.Left() / tpp), g.top + int(launcher.Top() / tpp),
                      int(launcher.Width() / tpp), int(launcher.Height() / tpp)};
    FUZZ_CHECK(Overlap(placed, g) || placed.width > g.width || placed.height > g.height);
    if (!layout.panel || placed.width > g.width || placed.height > g.height) return;
    const Rect& p = layout.panel->rect;
    // Room beside a bottom or right panel: the launcher lies wholly on the
    // screen and clear of the panel.
    const bool room = (layout.panel->edge == 3 && p.top - g.top >= placed.height) ||
                      (layout.panel->edge == 2 && p.left - g.left >= placed.width) || layout.panel->edge < 2;
    if (!room) return;
    FUZZ_CHECK(Inside(placed, g));
    if (layout.panel->edge >= 2) FUZZ_CHECK(!Overlap(placed, p));
}

// Two layouts alike, field by field.
bool Same(const DisplayLayout& a, const DisplayLayout& b) {
    if (a.screens != b.screens || a.panel.has_value() != b.panel.has_value()) return false;
    if (a.panel && (a.panel->edge != b.panel->edge || !(a.panel->rect == b.panel->rect))) return false;
    return a.metrics.widthTwips == b.metrics.widthTwips && a.metrics.heightTwips == b.metrics.heightTwips &&
           a.metrics.twipsPerPixelX == b.metrics.twipsPerPixelX && a.metrics.twipsPerPixelY == b.metrics.twipsPerPixelY;
}

Rect ScreenFrom(fuzz::Bytes& in) {
    return Rect{in.value<std::uint16_t>() % 4096, in.value<std::uint16_t>() % 4096,
                200 + in.value<std::uint16_t>() % 3800, 200 + in.value<std::uint16_t>() % 3800};
}

// A window anywhere, of any size the server allows.
Rect WindowFrom(fuzz::Bytes& in) {
    return Rect{in.value<std::int16_t>(), in.value<std::int16_t>(), 1 + in.value<std::uint16_t>() % 8192,
                1 + in.value<std::uint16_t>() % 8192};
}

std::vector<Rect> ScreensFrom(fuzz::Bytes& in) {
    std::vector<Rect> screens(1 + in.byte() % 3);
    for (Rect& s : screens) s = ScreenFrom(in);
    return screens;
}

Stored StoredFrom(fuzz::Bytes& in) {
    const xcb_atom_t types[] = {XCB_ATOM_CARDINAL, XCB_ATOM_CARDINAL, XCB_ATOM_CARDINAL,
                                XCB_ATOM_ATOM,     XCB_ATOM_WINDOW,   XCB_ATOM_STRING};
    const std::uint8_t kind = in.byte();
    Stored s{types[kind % 6], std::uint8_t(kind & 0x40 ? 8 : kind & 0x80 ? 16 : 32), {}};
    const int items = in.byte() % 20;
    for (int i = 0; i < items; ++i) {
        // Mostly the sizes and places of panels and screens; now and then any value.
        const std::uint8_t b = in.byte();
        const std::uint32_t v = b < 0xE0 ? std::uint32_t(b) * 8 : in.value<std::uint32_t>();
        for (int k = 0; k < 4; ++k) s.value.push_back(std::uint8_t(v >> (8 * k)));
    }
    return s;
}

// The X events the watch would get: the root's with its substructure, and
// those each window it selected on gets.
struct Watch {
    std::map<xcb_window_t, std::uint32_t> selected;
    std::optional<PanelEvents> events;
    bool pending = false;
    bool selects(xcb_window_t w, std::uint32_t mask) const {
        auto it = selected.find(w);
        return it != selected.end() && (it->second & mask);
    }
};

// A look into a top-level, as the server would answer it.
PanelEvents::LookInto LookOn(const Desk& d) {
    return [&d](xcb_window_t top) {
        PanelEvents::Look look;
        for (const Window& w : d.windows) {
            if (w.top != top || w.gone) continue;
            look.looked.push_back(w.top);
            if (w.framed) look.looked.push_back(w.holder());
            if (ewmh::strutFrom(Get(w.props, kStrutPartial, XCB_ATOM_CARDINAL, 12),
                                Get(w.props, kStrut, XCB_ATOM_CARDINAL, 12)))
                look.holder = w.holder();
        }
        return look;
    };
}

template <class E>
void Deliver(Watch& watch, const Desk& d, E e) {
    if (watch.events->concerns(reinterpret_cast<const xcb_generic_event_t*>(&e), LookOn(d))) watch.pending = true;
}

void Property(Watch& watch, const Desk& d, xcb_window_t w, xcb_atom_t atom) {
    if (w != kRoot && !watch.selects(w, XCB_EVENT_MASK_PROPERTY_CHANGE)) return;
    xcb_property_notify_event_t e{};
    e.response_type = XCB_PROPERTY_NOTIFY;
    e.window = w;
    e.atom = atom;
    Deliver(watch, d, e);
}

template <class E>
void Structure(Watch& watch, const Desk& d, std::uint8_t type, const Window& w) {
    E e{};
    e.response_type = type;
    if (w.framed &&
        watch.selects(w.holder(), XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {  // the client inside the frame, on its own
        e.event = e.window = w.holder();
        Deliver(watch, d, e);
    }
    e.event = kRoot;  // the root's substructure
    e.window = w.top;
    Deliver(watch, d, e);
    if (!w.framed && watch.selects(w.top, XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        e.event = w.top;
        Deliver(watch, d, e);
    }
}

// A window manager that publishes a work area writes it again when a mapped
// window's strut changes.
void Answer(Watch& watch, const Desk& d, const Window& w) {
    if (w.mapped && d.root.count(kWorkArea)) Property(watch, d, kRoot, kWorkArea);
}

// NIMBET_FUZZ_TRACE=1: each step and each look on standard error, to read a finding.
const bool kTrace = std::getenv("NIMBET_FUZZ_TRACE") != nullptr;

void Trace(const char* what, const DisplayLayout& l) {
    if (!kTrace) return;
    std::fprintf(stderr, "%s: %zu screens", what, l.screens.size());
    for (const Rect& s : l.screens) std::fprintf(stderr, " %d,%d %dx%d", s.left, s.top, s.width, s.height);
    if (l.panel)
        std::fprintf(stderr, "; panel edge %d at %d,%d %dx%d", l.panel->edge, l.panel->rect.left, l.panel->rect.top,
                     l.panel->rect.width, l.panel->rect.height);
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    Desk desk;
    desk.screens = ScreensFrom(in);
    const float tpp[] = {15, 20, 12, 10, 7.5f};
    desk.twipsPerPixel = tpp[in.byte() % 5];
    for (xcb_window_t i = 0; i < 4; ++i) {
        const std::uint8_t b = in.byte();
        Window w;
        w.top = 0x200 + i;
        w.framed = b & 1;
        w.mapped = b & 2;
        w.geometry = WindowFrom(in);
        desk.windows.push_back(w);
    }
    // The program's start: the layout read, the panels already mapped followed.
    const DisplayLayout first = Now(desk);
    CheckPlaces(first);
    desktop::qt::LayoutGate gate(first);
    PanelEvents::Atoms atoms;
    atoms.root = kRoot;
    atoms.workArea = kWorkArea;
    atoms.currentDesktop = kCurrentDesktop;
    atoms.strutPartial = kStrutPartial;
    atoms.strut = kStrut;
    for (xcb_atom_t i = 0; i < 4; ++i) atoms.screenWorkAreas.insert(kAreas0 + i);
    Watch watch;
    watch.events.emplace(atoms, [&watch](xcb_window_t w, std::uint32_t events) { watch.selected[w] = events; });
    for (const Window& w : desk.windows) {
        if (!w.mapped) continue;
        const PanelEvents::Look look = LookOn(desk)(w.top);
        if (look.holder) watch.events->follow(w.top, *look.holder);
        else watch.events->await(w.top, look.looked);
    }
    DisplayLayout told = first;

    const xcb_atom_t rootAtoms[] = {kWorkArea,   kCurrentDesktop, kSupported,  kAreas0,
                                    kAreas0 + 1, kAreas0 + 2,     kAreas0 + 3, kOther};
    const xcb_atom_t windowAtoms[] = {kStrutPartial, kStrut, kOther};
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        Window& w = desk.windows[in.byte() % 4];
        if (kTrace) std::fprintf(stderr, "step %d: op %d, window %x\n", step, op % 10, w.top);
        switch (op % 10) {
            case 0: {
                const xcb_atom_t atom = rootAtoms[in.byte() % 8];
                desk.root[atom] = StoredFrom(in);
                Property(watch, desk, kRoot, atom);
                break;
            }
            case 1: {
                if (w.gone) break;
                const xcb_atom_t atom = windowAtoms[in.byte() % 3];
                w.props[atom] = StoredFrom(in);
                Property(watch, desk, w.holder(), atom);
                Answer(watch, desk, w);
                break;
            }
            case 2: {
                const std::uint8_t b = in.byte();
                if (b & 1) {
                    desk.root.erase(rootAtoms[b / 2 % 8]);
                    Property(watch, desk, kRoot, rootAtoms[b / 2 % 8]);
                } else if (!w.gone) {
                    w.props.erase(windowAtoms[b / 2 % 3]);
                    Property(watch, desk, w.holder(), windowAtoms[b / 2 % 3]);
                    Answer(watch, desk, w);
                }
                break;
            }
            case 3:
                if (w.gone || w.mapped) break;
                w.mapped = true;
                Structure<xcb_map_notify_event_t>(watch, desk, XCB_MAP_NOTIFY, w);
                break;
            case 4:
                if (w.gone || !w.mapped) break;
                w.mapped = false;
                Structure<xcb_unmap_notify_event_t>(watch, desk, XCB_UNMAP_NOTIFY, w);
                break;
            case 5:
                if (w.gone) break;
                w.geometry = WindowFrom(in);
                Structure<xcb_configure_notify_event_t>(watch, desk, XCB_CONFIGURE_NOTIFY, w);
                break;
            case 6:
                if (w.gone) break;
                w.gone = true;
                w.mapped = false;
                Structure<xcb_destroy_notify_event_t>(watch, desk, XCB_DESTROY_NOTIFY, w);
                break;
            case 7:
                // Qt's screen signals: a look is due whatever changed.
                desk.screens = ScreensFrom(in);
                watch.pending = true;
                break;
            default: {
                // The burst has settled: the watch looks, if anything concerned it.
                const DisplayLayout now = Now(desk);
                Trace(watch.pending ? "look" : "no look", now);
                Trace("  told", told);
                FUZZ_CHECK(Same(now, Now(desk)));  // the same desk reads the same
                if (watch.pending) {
                    watch.pending = false;
                    const bool differs = !Same(now, told);
                    FUZZ_CHECK(gate.changed(now) == differs);
                    if (differs) {
                        told = now;
                        CheckPlaces(now);
                    }
                }
                FUZZ_CHECK(Same(gate.last(), now));
                break;
            }
        }
    }
    return 0;
}
