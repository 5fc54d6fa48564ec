#include "platform/desktop/Ewmh.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace desktop::ewmh {

xcb_connection_t* xcb() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

const Atoms& atoms(xcb_connection_t* c) {
    static Atoms a;
    static bool done = false;
    if (done) return a;
    const char* names[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_STATE_ABOVE"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t* out[] = {&a.state, &a.skipTaskbar, &a.skipPager, &a.above};
    for (int i = 0; i < 4; ++i)
        if (auto r = own(xcb_intern_atom_reply(c, cookies[i], nullptr))) *out[i] = r->atom;
    done = true;
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w) {
    static xcb_window_t root = XCB_WINDOW_NONE;
    if (root != XCB_WINDOW_NONE) return root;
    if (auto r = own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr))) root = r->root;
    return root;
}

std::vector<xcb_atom_t> readAtomList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    std::vector<xcb_atom_t> list;
    auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
        const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        list.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    }
    return list;
}

// A withdrawn window: the client owns _NET_WM_STATE and writes it itself.
void writeStateProperty(xcb_connection_t* c, xcb_window_t w, bool skip, std::optional<bool> above) {
    const Atoms& a = atoms(c);
    std::vector<xcb_atom_t> list = readAtomList(c, w, a.state);
    auto set = [&list](xcb_atom_t atom, bool on) {
        list.erase(std::remove(list.begin(), list.end(), atom), list.end());
        if (on) list.push_back(atom);
    };
    set(a.skipTaskbar, skip);
    set(a.skipPager, skip);
    if (above) set(a.above, *above);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a.state, XCB_ATOM_ATOM, 32, std::uint32_t(list.size()),
                        list.data());
    xcb_flush(c);
}

// A mapped window: the window manager owns the property; ask it (EWMH).
void requestState(xcb_connection_t* c, xcb_window_t w, bool add, xcb_atom_t first, xcb_atom_t second) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atoms(c).state;
    ev.data.data32[0] = add ? 1 : 0;
    ev.data.data32[1] = first;
    ev.data.data32[2] = second;
    ev.data.data32[3] = 1;  // a normal application
    xcb_send_event(c, 0, rootOf(c, w),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// The window manager's move or size, asked for from where the left button went
// down, so that the point pressed stays under the pointer. Qt's own request
// starts from the last pointer position it has read from the server, which may
// be several movements further on: the window would lag behind the pointer.
std::uint32_t moveResizeDirection(Qt::Edges e) {
    const bool top = e & Qt::TopEdge, bottom = e & Qt::BottomEdge, left = e & Qt::LeftEdge, right = e & Qt::RightEdge;
    if (top) return left ? 0 : right ? 2 : 1;
    if (bottom) return left ? 6 : right ? 4 : 5;
    if (right) return 3;
    if (left) return 7;
    return 8;  // a move
}

bool requestMoveResize(xcb_connection_t* c, xcb_window_t w, QPoint rootPos, std::uint32_t direction) {
    auto intern = [c](const char* name) {
        auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t moveResize = intern("_NET_WM_MOVERESIZE");
    const xcb_atom_t supportedAtom = intern("_NET_SUPPORTED");
    if (moveResize == XCB_ATOM_NONE || supportedAtom == XCB_ATOM_NONE) return false;
    const xcb_window_t root = rootOf(c, w);
    const std::vector<xcb_atom_t> supported = readAtomList(c, root, supportedAtom);
    if (std::find(supported.begin(), supported.end(), moveResize) == supported.end()) return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = moveResize;
    ev.data.data32[0] = std::uint32_t(rootPos.x());
    ev.data.data32[1] = std::uint32_t(rootPos.y());
    ev.data.data32[2] = direction;
    ev.data.data32[3] = 1;  // the left button
    ev.data.data32[4] = 1;  // a normal application
    // The window manager takes the pointer over; our implicit grab must end.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return true;
}

// Qt sends what it buffered only when it next handles X events; a change asked
// for from a timer or a pipe would wait for the next mouse move.
void flushX() {
    if (xcb_connection_t* c = xcb()) xcb_flush(c);
}

// Waits until the server has handled everything sent so far.
void syncWithServer(xcb_connection_t* c) {
    xcb_flush(c);
    own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace desktop::ewmh
