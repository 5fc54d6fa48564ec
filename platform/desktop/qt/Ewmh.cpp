/*
 * Wraps the X11 calls the desktop layer makes over xcb: finding Qt's connection and the root,
 * reading properties into Property values, and sending EWMH client messages to the root. items32,
 * one32Of, atomsOf, strutFrom and screenWorkAreaFrom decode those values without a connection.
 * Requests to the window manager such as move or resize, restack and activation first look for the
 * request's atom in _NET_SUPPORTED through offered; when it is not listed they return false or
 * fall back to a plain X request. Strut lookups walk each viewable child of the root, and up to
 * two levels below it, for the window holding _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT. Most writes
 * flush at once, because Qt's connection sends its buffer only when it next handles events.
 */
#include "platform/desktop/qt/Ewmh.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace desktop::qt::ewmh {

// Null when there is no QGuiApplication or it does not run on the X11 platform, so every caller
// must check before making a request.
xcb_connection_t* xcb() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// All six intern requests go out before any reply is awaited, so the names cost one round trip; a
// name whose reply fails leaves its field XCB_ATOM_NONE.
Atoms internAtoms(xcb_connection_t* c) {
    Atoms a;
    const char* names[] = {"_NET_WM_STATE",       "_NET_WM_STATE_SKIP_TASKBAR",      "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_STATE_STICKY"};
    constexpr int n = sizeof(names) / sizeof(names[0]);
    xcb_intern_atom_cookie_t cookies[n];
    // only_if_exists is 0, so a name missing on the server is created.
    for (int i = 0; i < n; ++i) cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    // Must list the fields in the same order as names: cookie i fills out[i].
    xcb_atom_t* out[] = {&a.state, &a.skipTaskbar, &a.skipPager, &a.above, &a.demandsAttention, &a.sticky};
    for (int i = 0; i < n; ++i)
        if (auto r = own(xcb_intern_atom_reply(c, cookies[i], nullptr))) *out[i] = r->atom;
    return a;
}

// Qt's windows live on the connection's first screen; its root comes with the
// connection's setup, no request needed.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t) {
    // The window argument is ignored; the answer is none when the setup lists no screen.
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A request to the window manager: a client message about w, sent to the root.
void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data) {
    // Value-initialised, so data words not supplied stay 0.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    std::copy(data.begin(), data.end(), ev.data.data32);
    // Sent with the substructure masks, so it reaches whoever selects substructure redirect on the
    // root, which is how the window manager receives EWMH requests.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// Reads only the first 32-bit unit, so a longer property yields its first item; a wrong type or
// format yields nothing.
std::optional<std::uint32_t> readOne32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    return one32Of(readProperty(c, w, property, type, 1), type);
}

std::optional<std::vector<std::uint32_t>> readAll32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                                    xcb_atom_t type) {
    // Asks for at most 4096 units; a longer value comes back cut at that length.
    auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
    // For a mismatched type the server still reports the real type but sends no value, so the type
    // must be checked before reading.
    if (!r || r->type != type || r->format != 32) return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

// An atom lives as long as the server: one found is kept, a round trip saved.
xcb_atom_t existingAtom(xcb_connection_t* c, const char* name) {
    // Shared by every caller and connection, keyed by name alone.
    static std::map<std::string, xcb_atom_t> found;
    if (const auto it = found.find(name); it != found.end()) return it->second;
    auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    // XCB_ATOM_NONE is not cached, so a name absent now is asked for again and found once another
    // client creates it.
    if (atom != XCB_ATOM_NONE) found.emplace(name, atom);
    return atom;
}

Property readProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    Property p;
    // Without a reply p keeps type XCB_ATOM_NONE, the same as a window lacking the property.
    auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, longs), nullptr));
    if (!r) return p;
    p.type = r->type;
    p.format = r->format;
    const auto* v = static_cast<const std::uint8_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes, so p.value holds the raw bytes whatever the format.
    const int units = xcb_get_property_value_length(r.get());
    if (v && units > 0) p.value.assign(v, v + units);
    return p;
}

std::vector<std::uint32_t> items32(const Property& p) {
    std::vector<std::uint32_t> items;
    if (p.format != 32) return items;
    // A trailing partial unit is dropped: 10 bytes give 2 items, copied in host byte order as xcb
    // delivers them.
    items.resize(p.value.size() / 4);
    if (!items.empty()) std::memcpy(items.data(), p.value.data(), items.size() * 4);
    return items;
}

std::optional<std::uint32_t> one32Of(const Property& p, xcb_atom_t type) {
    // Exactly four bytes are required, so a property read with a larger limit and holding two
    // items is rejected.
    if (p.type != type || p.format != 32 || p.value.size() != 4) return std::nullopt;
    return items32(p).front();
}

std::vector<xcb_atom_t> atomsOf(const Property& p) {
    // The format is checked by items32, which gives nothing unless it is 32.
    if (p.type != XCB_ATOM_ATOM) return {};
    return items32(p);
}

std::vector<xcb_atom_t> readAtomList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    // Up to 1024 atoms are read.
    return atomsOf(readProperty(c, w, property, XCB_ATOM_ATOM, 1024));
}

// A withdrawn window: the client owns _NET_WM_STATE and writes it itself.
void writeStateProperty(xcb_connection_t* c, const Atoms& a, xcb_window_t w, bool skip, std::optional<bool> above,
                        bool sticky) {
    // Starts from the list already on the window so that other state atoms stay; set removes every
    // copy before re-adding, so duplicates collapse into one.
    std::vector<xcb_atom_t> list = readAtomList(c, w, a.state);
    auto set = [&list](xcb_atom_t atom, bool on) {
        list.erase(std::remove(list.begin(), list.end(), atom), list.end());
        if (on) list.push_back(atom);
    };
    set(a.skipTaskbar, skip);
    set(a.skipPager, skip);
    // An unset above leaves an existing above atom alone, and sticky false leaves an existing
    // sticky atom in place rather than removing it.
    if (above) set(a.above, *above);
    if (sticky) set(a.sticky, true);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a.state, XCB_ATOM_ATOM, 32, std::uint32_t(list.size()),
                        list.data());
    xcb_flush(c);
}

// A mapped window: the window manager owns the property; ask it (EWMH).
void requestState(xcb_connection_t* c, const Atoms& a, xcb_window_t w, bool add, xcb_atom_t first, xcb_atom_t second) {
    // Data words: 1 to add or 0 to remove, the two state atoms, then the source.
    sendToRoot(c, rootOf(c, w), w, a.state, {add ? 1u : 0u, first, second, 1u /* a normal application */});
}

// only_if_exists is 1: when the atom does not exist, no window can carry the property, so there is
// nothing to rewrite.
void rewriteOpacity(xcb_connection_t* c, xcb_window_t w) {
    static const char name[] = "_NET_WM_WINDOW_OPACITY";
    auto atom = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return;
    auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // Only a single 32-bit cardinal is written back; any other shape is left alone.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                        xcb_get_property_value(r.get()));
    xcb_flush(c);
}

// The window manager's move or size, asked for from where the left button went
// down, so that the point pressed stays under the pointer. Qt's own request
// starts from the last pointer position it has read from the server, which may
// be several movements further on: the window would lag behind the pointer.
std::uint32_t moveResizeDirection(Qt::Edges e) {
    // Corners are tested before sides: TopEdge|LeftEdge gives 0, RightEdge alone gives 3, and no
    // edge gives 8.
    const bool top = e & Qt::TopEdge, bottom = e & Qt::BottomEdge, left = e & Qt::LeftEdge, right = e & Qt::RightEdge;
    if (top) return left ? 0 : right ? 2 : 1;
    if (bottom) return left ? 6 : right ? 4 : 5;
    if (right) return 3;
    if (left) return 7;
    return 8;  // a move
}

namespace {

// Data words: root x, root y, direction, button, source; negative coordinates wrap into unsigned
// values.
void sendMoveResize(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t moveResize, QPoint rootPos,
                    std::uint32_t direction) {
    sendToRoot(c, root, w, moveResize,
               {std::uint32_t(rootPos.x()), std::uint32_t(rootPos.y()), direction, 1u /* the left button */,
                1u /* a normal application */});
}

xcb_atom_t internExisting(xcb_connection_t* c, const char* name) {
    auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager lists the request in _NET_SUPPORTED.
bool offered(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
    // _NET_SUPPORTED is read again from the root on each call, costing a round trip, so a window
    // manager that replaced the previous one is seen.
    const xcb_atom_t supportedAtom = internExisting(c, "_NET_SUPPORTED");
    if (request == XCB_ATOM_NONE || supportedAtom == XCB_ATOM_NONE) return false;
    const std::vector<xcb_atom_t> supported = readAtomList(c, root, supportedAtom);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

}  // namespace

// When the request is not offered, it returns false before ungrabbing or sending anything.
bool requestMoveResize(xcb_connection_t* c, xcb_window_t w, QPoint rootPos, std::uint32_t direction) {
    const xcb_atom_t moveResize = internExisting(c, "_NET_WM_MOVERESIZE");
    const xcb_window_t root = rootOf(c, w);
    if (!offered(c, root, moveResize)) return false;
    // The window manager takes the pointer over; our implicit grab must end.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    sendMoveResize(c, root, w, moveResize, rootPos, direction);
    return true;
}

bool requestRaise(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t restack = internExisting(c, "_NET_RESTACK_WINDOW");
    const xcb_window_t root = rootOf(c, w);
    if (!offered(c, root, restack)) return false;
    // A pager's request, not weighed against the focus; no sibling: above
    // every window of its layer.
    sendToRoot(c, root, w, restack, {2u, std::uint32_t(XCB_WINDOW_NONE), std::uint32_t(XCB_STACK_MODE_ABOVE)});
    return true;
}

// The time of a property change the server reports on a window of a
// connection of our own (the events of Qt's connection are Qt's).
std::optional<xcb_timestamp_t> serverTime() {
    // A new connection for each call; xcb_connect returns a connection even on failure, which is
    // why it is checked for an error and then always disconnected.
    xcb_connection_t* c = xcb_connect(std::getenv("DISPLAY"), nullptr);
    std::optional<xcb_timestamp_t> time;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t probe = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, probe, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        // Appending zero bytes leaves the value as it is, yet the server still sends
        // PropertyNotify carrying its current time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            // The high bit is masked off because it marks events delivered through SendEvent; if
            // the connection breaks, the wait returns null and time stays empty.
            const bool change = (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
            if (change) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
            if (change) break;
        }
    }
    xcb_disconnect(c);  // the probe window goes with the connection
    return time;
}

xcb_window_t supportingWmWindow(xcb_connection_t* c) {
    const xcb_atom_t check = internExisting(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // None when the root lacks the property or it is not a single window.
    return readOne32(c, root, check, XCB_ATOM_WINDOW).value_or(XCB_WINDOW_NONE);
}

void requestActivation(xcb_connection_t* c, xcb_window_t w, xcb_window_t active, xcb_timestamp_t time,
                       Activation source) {
    const xcb_atom_t activate = internExisting(c, "_NET_ACTIVE_WINDOW");
    const xcb_window_t root = rootOf(c, w);
    // Without _NET_ACTIVE_WINDOW the focus is set directly, reverting to the parent if w goes
    // away.
    if (!offered(c, root, activate)) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, time);
        xcb_flush(c);
        return;
    }
    // Data words: source 2 for a user's action or 1 for a program, the time, and the window active
    // now.
    sendToRoot(c, root, w, activate, {source == Activation::User ? 2u : 1u, time, active});
}

void raiseAsOfNow(xcb_connection_t* c, xcb_window_t w) {
    // When the server time cannot be had, the user time is left unwritten but the raise is still
    // sent.
    if (const std::optional<xcb_timestamp_t> now = serverTime()) {
        // Qt keeps the user time on a window of its own, named by the top level.
        xcb_window_t holder = w;
        const xcb_atom_t holderAtom = internExisting(c, "_NET_WM_USER_TIME_WINDOW");
        // w itself holds the user time when it names no separate user-time window.
        if (holderAtom != XCB_ATOM_NONE) holder = readOne32(c, w, holderAtom, XCB_ATOM_WINDOW).value_or(holder);
        const char name[] = "_NET_WM_USER_TIME";
        // only_if_exists is 0, so the atom is created if missing.
        auto atom = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
        if (atom) xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &*now);
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

void cancelMoveResize(xcb_connection_t* c, xcb_window_t w) {
    // Sent without checking _NET_SUPPORTED, whenever the atom exists.
    constexpr std::uint32_t kCancel = 11;  // _NET_WM_MOVERESIZE_CANCEL
    if (const xcb_atom_t moveResize = internExisting(c, "_NET_WM_MOVERESIZE"); moveResize != XCB_ATOM_NONE)
        sendMoveResize(c, rootOf(c, w), w, moveResize, QPoint(), kCancel);
}

bool leftButtonHeld(xcb_connection_t* c, xcb_window_t w) {
    auto r = own(xcb_query_pointer_reply(c, xcb_query_pointer(c, w), nullptr));
    // A failed query counts as held.
    return !r || (r->mask & XCB_BUTTON_MASK_1);
}

namespace {

std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t w) {
    // A window destroyed before the query gives no reply, hence no children.
    auto r = own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!r) return {};
    const xcb_window_t* v = xcb_query_tree_children(r.get());
    return std::vector<xcb_window_t>(v, v + xcb_query_tree_children_length(r.get()));
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto r = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    // Viewable means mapped with every ancestor mapped too.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A window's strut, if it has one.
std::optional<Strut> strutOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t partial, xcb_atom_t plain) {
    auto read = [&](xcb_atom_t property) {
        // An atom that does not exist reads as an empty Property, which strutFrom skips.
        return property == XCB_ATOM_NONE ? Property{} : readProperty(c, w, property, XCB_ATOM_CARDINAL, 12);
    };
    return strutFrom(read(partial), read(plain));
}

}  // namespace

std::optional<Strut> strutFrom(const Property& partial, const Property& plain) {
    // The partial strut comes first; the plain one is used only when the partial has fewer than
    // four items.
    for (const Property* p : {&partial, &plain}) {
        const std::vector<std::uint32_t> v = items32(*p);
        if (v.size() < 4) continue;
        // A width over 65535 in the first property with four items rejects the strut outright; the
        // plain one is not tried after it.
        if (*std::max_element(v.begin(), v.begin() + 4) > 0xFFFF) return std::nullopt;  // no panel is that wide
        Strut s = WholeEdgeStrut(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        if (p == &partial && v.size() >= 12) {
            int* ranges[] = {&s.leftStartY, &s.leftEndY, &s.rightStartY,  &s.rightEndY,
                             &s.topStartX,  &s.topEndX,  &s.bottomStartX, &s.bottomEndX};
            // Range ends are capped at 0x7FFFFFFF so the conversion to int never turns negative.
            for (int i = 0; i < 8; ++i) *ranges[i] = int(std::min<std::uint32_t>(v[4 + std::size_t(i)], 0x7FFFFFFF));
        }
        return s;
    }
    return std::nullopt;
}

std::optional<std::pair<xcb_window_t, Strut>> strutWithin(xcb_connection_t* c, xcb_window_t top,
                                                          std::vector<xcb_window_t>* looked) {
    const xcb_atom_t partial = internExisting(c, "_NET_WM_STRUT_PARTIAL"), plain = internExisting(c, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE && plain == XCB_ATOM_NONE) return std::nullopt;
    // A panel is a top-level window, or the client inside its frame: one
    // level down (openbox, i3), or two (kwin's frame holds a wrapper).
    std::vector<xcb_window_t> level{top};
    // Breadth first: depth 0 is top, depth 1 its children, depth 2 its grandchildren, whose
    // children are never gathered; the first holder found wins.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : level) {
            if (looked) looked->push_back(w);
            if (std::optional<Strut> s = strutOf(c, w, partial, plain)) return std::make_pair(w, *s);
            if (depth < 2)
                for (xcb_window_t inner : childrenOf(c, w)) next.push_back(inner);
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::vector<StrutWindow> mappedStrutWindows(xcb_connection_t* c,
                                            std::vector<std::pair<xcb_window_t, std::vector<xcb_window_t>>>* without) {
    std::vector<StrutWindow> all;
    // With neither strut atom on the server no window can hold a strut, so no window is queried.
    if (internExisting(c, "_NET_WM_STRUT_PARTIAL") == XCB_ATOM_NONE &&
        internExisting(c, "_NET_WM_STRUT") == XCB_ATOM_NONE)
        return all;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The root's children come in stacking order, bottom first.
    for (xcb_window_t top : childrenOf(c, root)) {
        if (!viewable(c, top)) continue;
        std::vector<xcb_window_t> looked;
        auto found = strutWithin(c, top, without ? &looked : nullptr);
        if (!found) {
            if (without) without->emplace_back(top, std::move(looked));
            continue;
        }
        // The top-level's geometry, in root coordinates since it is a child of the root; if the
        // query fails, window stays at its default.
        if (auto g = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr)))
            found->second.window = Rect{g->x, g->y, g->width, g->height};
        all.push_back(StrutWindow{top, found->first, found->second});
    }
    return all;
}

std::vector<Strut> mappedStruts(xcb_connection_t* c) {
    std::vector<Strut> all;
    for (const StrutWindow& w : mappedStrutWindows(c)) all.push_back(w.strut);
    return all;
}

std::optional<QRect> screenWorkArea(xcb_connection_t* c, const QRect& screen) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Property current;
    // When the current desktop cannot be read, current stays empty and the name falls back to
    // desktop 0.
    if (const xcb_atom_t atom = internExisting(c, "_NET_CURRENT_DESKTOP"); atom != XCB_ATOM_NONE)
        current = readProperty(c, root, atom, XCB_ATOM_CARDINAL, 1);
    // E.g. current desktop 2 gives _GTK_WORKAREAS_D2, looked up only if that atom exists.
    const xcb_atom_t areas = internExisting(c, screenWorkAreasName(current).c_str());
    if (areas == XCB_ATOM_NONE) return std::nullopt;
    // Four values a screen; a few dozen screens at most.
    return screenWorkAreaFrom(readProperty(c, root, areas, XCB_ATOM_CARDINAL, 256), screen);
}

std::string screenWorkAreasName(const Property& currentDesktop) {
    // A missing or malformed value counts as 0.
    return "_GTK_WORKAREAS_D" + std::to_string(one32Of(currentDesktop, XCB_ATOM_CARDINAL).value_or(0));
}

std::optional<QRect> screenWorkAreaFrom(const Property& areas, const QRect& screen) {
    if (areas.type != XCB_ATOM_CARDINAL) return std::nullopt;
    const std::vector<std::uint32_t> v = items32(areas);
    // Groups of four (x, y, width, height); a trailing group shorter than four is ignored.
    for (std::size_t i = 0; i + 4 <= v.size(); i += 4) {
        if (v[i] > 0xFFFF || v[i + 1] > 0xFFFF || v[i + 2] > 0xFFFF || v[i + 3] > 0xFFFF) continue;
        const QRect area(static_cast<int>(v[i]), static_cast<int>(v[i + 1]), static_cast<int>(v[i + 2]),
                         static_cast<int>(v[i + 3]));
        // The first non-empty area lying wholly inside the screen wins: for screen
        // (1920,0,1920,1080) and areas [0,0,1920,1050, 1920,0,1920,1050] the second is returned.
        if (!area.isEmpty() && screen.contains(area)) return area;
    }
    return std::nullopt;
}

bool publishesWorkArea(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t workArea = internExisting(c, "_NET_WORKAREA");
    if (workArea == XCB_ATOM_NONE) return false;
    // Only the type matters; XCB_ATOM_NONE means the root has no such property.
    auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    return r && r->type != XCB_ATOM_NONE;
}

QSize rootSize(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto r = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    // Asked of the server, since the setup keeps the size the root had at connection time.
    return r ? QSize(r->width, r->height) : QSize();
}

// Qt sends what it buffered only when it next handles X events; a change asked
// for from a timer or a pipe would wait for the next mouse move.
void flushX() {
    // Does nothing when not on X11.
    if (xcb_connection_t* c = xcb()) xcb_flush(c);
}

// Waits until the server has handled everything sent so far.
void syncWithServer(xcb_connection_t* c) {
    xcb_flush(c);
    // The reply comes back only after the server has handled every earlier request; it is freed at
    // once.
    own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace desktop::qt::ewmh
