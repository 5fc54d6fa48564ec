#pragma once
// The X11 conventions the desktop needs (EWMH window state, the window
// manager's move and resize), on Qt's own connection to the X server.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/desktop/PanelFromStruts.h"

namespace desktop::qt::ewmh {

// Qt's own connection to the X server, or null on any other platform
// (tests run on offscreen).
xcb_connection_t* xcb();

template <class T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
XReply<T> own(T* reply) {
    return XReply<T>(reply, &std::free);
}

struct Atoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
    xcb_atom_t above = XCB_ATOM_NONE;
    xcb_atom_t demandsAttention = XCB_ATOM_NONE;
    xcb_atom_t sticky = XCB_ATOM_NONE;
};
// One round trip; the caller keeps them for its connection.
Atoms internAtoms(xcb_connection_t* c);

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w);
// A request to the window manager: a client message about w, sent to the root.
void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data);
// One 32-bit value of the given type (a window, a cardinal), or nothing.
std::optional<std::uint32_t> readOne32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type);
// Every 32-bit value of the given type, or nothing where the property is not set so.
std::optional<std::vector<std::uint32_t>> readAll32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                                    xcb_atom_t type);
// The atom of that name, or none (interned only if it exists).
xcb_atom_t existingAtom(xcb_connection_t* c, const char* name);
std::vector<xcb_atom_t> readAtomList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property);

// A property as the server answers a read of it (xcb_get_property): its type
// and format, and what of its value came (nothing when the type read is not
// the property's). Whatever another program wrote, in any type and length.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;  // none: the window has no such property
    std::uint8_t format = 0;
    std::vector<std::uint8_t> value;
};
// Up to `longs` 32-bit units of it, read as `type`.
Property readProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs);
// What such an answer says, with no connection:
// its 32-bit items (none unless of format 32);
std::vector<std::uint32_t> items32(const Property& p);
// one 32-bit value of the given type (a window, a cardinal), or nothing;
std::optional<std::uint32_t> one32Of(const Property& p, xcb_atom_t type);
// a list of atoms (_NET_SUPPORTED, _NET_WM_STATE);
std::vector<xcb_atom_t> atomsOf(const Property& p);
// a window's strut: its _NET_WM_STRUT_PARTIAL, else its _NET_WM_STRUT over
// whole edges; nothing when neither is one, or one keeps more than any panel;
std::optional<Strut> strutFrom(const Property& partial, const Property& plain);
// the work area of the screen at `screen` among a desktop's
// _GTK_WORKAREAS_Dn (one rectangle a screen), that desktop named by
// _NET_CURRENT_DESKTOP (the first when it names none).
std::string screenWorkAreasName(const Property& currentDesktop);
std::optional<QRect> screenWorkAreaFrom(const Property& areas, const QRect& screen);

// A withdrawn window: the client owns _NET_WM_STATE and writes it itself.
// sticky: on every workspace, as xfwm4, mutter and i3 read it.
void writeStateProperty(xcb_connection_t* c, const Atoms& a, xcb_window_t w, bool skip, std::optional<bool> above,
                        bool sticky);
// A mapped window: the window manager owns the property; ask it.
void requestState(xcb_connection_t* c, const Atoms& a, xcb_window_t w, bool add, xcb_atom_t first, xcb_atom_t second);

// Writes the window's _NET_WM_WINDOW_OPACITY again, as it stands, when it has
// one. mutter (43, on XWayland) draws an opacity set before the map opaque
// until the property changes once the window is on the screen.
void rewriteOpacity(xcb_connection_t* c, xcb_window_t w);

// The window manager's move (no edges) or size from the given edges, asked for
// from where the left button went down. False when it does not support it.
std::uint32_t moveResizeDirection(Qt::Edges e);
bool requestMoveResize(xcb_connection_t* c, xcb_window_t w, QPoint rootPos, std::uint32_t direction);
// Ends a move or size asked for above whose button went up before the window
// manager took the pointer: it would otherwise follow the pointer until the
// next click, and that click would size the window.
void cancelMoveResize(xcb_connection_t* c, xcb_window_t w);
// Raises a mapped window to the top of its layer without activating it, as a
// pager asks (_NET_RESTACK_WINDOW, source 2): KWin stacks a window shown
// without the focus under the active one, and raises it for an application
// only within its own windows. False when the window manager does not offer
// the request.
bool requestRaise(xcb_connection_t* c, xcb_window_t w);
// The same where that request is not offered: an application's raise, which
// marco honours only from a window whose user time is not older than the
// active window's; the window's user time is made the server's present time first.
void raiseAsOfNow(xcb_connection_t* c, xcb_window_t w);
// The server's present time, from a round trip of a connection of our own.
std::optional<xcb_timestamp_t> serverTime();
// The window manager's own window (_NET_SUPPORTING_WM_CHECK), or none.
xcb_window_t supportingWmWindow(xcb_connection_t* c);
// Asks that w take the focus, as of the given server time (_NET_ACTIVE_WINDOW;
// the focus set directly where the window manager does not offer it), as an
// application asks, or as a pager does for a direct action of the user's.
// active: the program's focused window.
enum class Activation { Program, User };
void requestActivation(xcb_connection_t* c, xcb_window_t w, xcb_window_t active, xcb_timestamp_t time,
                       Activation source);
// Whether the server still holds the left button down (true when it cannot tell).
bool leftButtonHeld(xcb_connection_t* c, xcb_window_t w);

// The strut of a top-level window or of a client inside it, with the window
// that holds it.
// `looked`, when given, gets every window looked at.
std::optional<std::pair<xcb_window_t, Strut>> strutWithin(xcb_connection_t* c, xcb_window_t top,
                                                          std::vector<xcb_window_t>* looked = nullptr);
// The struts of every mapped top-level window, each with its top-level and
// the window that holds it.
struct StrutWindow {
    xcb_window_t top = XCB_WINDOW_NONE, holder = XCB_WINDOW_NONE;
    Strut strut;
};
// `without`, when given, gets each mapped top-level without a strut and the
// windows looked at in it.
std::vector<StrutWindow> mappedStrutWindows(
    xcb_connection_t* c, std::vector<std::pair<xcb_window_t, std::vector<xcb_window_t>>>* without = nullptr);
std::vector<Strut> mappedStruts(xcb_connection_t* c);
// The work area the window manager gives the screen at `screen` (root pixels)
// on the current desktop, as GTK's window managers publish one per screen
// (_GTK_WORKAREAS_Dn: muffin, marco); nothing where none lies on that screen.
std::optional<QRect> screenWorkArea(xcb_connection_t* c, const QRect& screen);
// Whether the window manager publishes _NET_WORKAREA on the root.
bool publishesWorkArea(xcb_connection_t* c);
// The root window's size now (the connection's setup keeps the first one).
QSize rootSize(xcb_connection_t* c);

// Sends what Qt buffered; a change asked for from a timer would otherwise wait
// for the next X event.
void flushX();
// Waits until the server has handled everything sent so far.
void syncWithServer(xcb_connection_t* c);

}  // namespace desktop::qt::ewmh
