#include "platform/desktop/qt/Workspaces.h"

#include <algorithm>

#include "platform/desktop/qt/Ewmh.h"

namespace desktop::qt::workspaces {

using namespace ewmh;

std::optional<std::uint32_t> current(xcb_connection_t* c) {
    const xcb_atom_t atom = existingAtom(c, "_NET_CURRENT_DESKTOP");
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    return readOne32(c, rootOf(c, XCB_WINDOW_NONE), atom, XCB_ATOM_CARDINAL);
}

std::optional<std::uint32_t> of(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t atom = existingAtom(c, "_NET_WM_DESKTOP");
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    return readOne32(c, w, atom, XCB_ATOM_CARDINAL);
}

bool shownOn(std::optional<std::uint32_t> desk, std::optional<std::uint32_t> current) {
    return !desk || !current || *desk == kEvery || *desk == *current;
}

bool elsewhere(xcb_connection_t* c, xcb_window_t w) { return !shownOn(of(c, w), current(c)); }

void put(xcb_connection_t* c, xcb_window_t w, std::uint32_t desk, bool beforeMap) {
    const xcb_atom_t atom = existingAtom(c, "_NET_WM_DESKTOP");
    if (atom == XCB_ATOM_NONE) return;  // no window manager has spoken of workspaces
    // Before the map no request: a window manager still letting go of the
    // window after a hide would move it, and xfwm4 focuses a window it moves
    // to the workspace shown.
    if (beforeMap) xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom, XCB_ATOM_CARDINAL, 32, 1, &desk);
    else sendToRoot(c, rootOf(c, w), w, atom, {desk, 1u /* a normal application */});
}

std::optional<std::vector<xcb_window_t>> stackedHere(xcb_connection_t* c, const std::vector<xcb_window_t>& ours) {
    const xcb_atom_t stacking = existingAtom(c, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE) return std::nullopt;
    const auto all = readAll32(c, rootOf(c, XCB_WINDOW_NONE), stacking, XCB_ATOM_WINDOW);
    if (!all) return std::nullopt;
    const std::optional<std::uint32_t> here = current(c);
    std::vector<xcb_window_t> found;
    for (const xcb_window_t w : *all)
        if (std::find(ours.begin(), ours.end(), w) != ours.end() && shownOn(of(c, w), here)) found.push_back(w);
    return found;
}

}  // namespace desktop::qt::workspaces
