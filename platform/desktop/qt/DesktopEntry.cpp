/*
 * Writes the application's desktop file name onto a window as a UTF-8 property, replacing any
 * earlier value. The two atoms it needs are interned once per connection and kept in statics; if
 * either cannot be had, or the application has no name, nothing is written.
 */
#include "platform/desktop/qt/DesktopEntry.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace desktop::qt {

namespace {

// A blocking round trip; a failed request yields XCB_ATOM_NONE.
xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                                                       nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

}  // namespace

void TieToDesktopEntry(xcb_connection_t* c, xcb_window_t window) {
    const QByteArray name = QGuiApplication::desktopFileName().toUtf8();
    if (!c || !window || name.isEmpty()) return;
    // The cache is keyed by the connection pointer, so a new connection interns afresh.
    static xcb_connection_t* atomsOf = nullptr;
    static xcb_atom_t property = XCB_ATOM_NONE, utf8 = XCB_ATOM_NONE;
    if (atomsOf != c) {
        atomsOf = c;
        property = Intern(c, "_KDE_NET_WM_DESKTOP_FILE");
        utf8 = Intern(c, "UTF8_STRING");
    }
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    // Format 8, with the length in bytes of the UTF-8 name and no terminator.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, utf8, 8, std::uint32_t(name.size()),
                        name.constData());
}

}  // namespace desktop::qt
