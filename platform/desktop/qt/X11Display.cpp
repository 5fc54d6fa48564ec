/*
 * Opens an X connection to test the display and keeps it so that TakeDisplayConnection can hand it
 * over once. DisplayKey names the display from DISPLAY.
 */
#include "platform/desktop/qt/X11Display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace desktop::qt {

namespace {

// The connection from the last successful check, owned here until taken.
xcb_connection_t* spare = nullptr;

}  // namespace

std::optional<std::string> DisplayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return std::string("no X display: DISPLAY is not set");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return "cannot open display '" + std::string(name) + "'";
    }
    // A repeated successful check closes the connection it replaces.
    if (spare) xcb_disconnect(spare);
    spare = c;
    return std::nullopt;
}

xcb_connection_t* TakeDisplayConnection() {
    xcb_connection_t* c = spare;
    spare = nullptr;
    // A connection that broke after the check is closed and null is returned.
    if (c && xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        c = nullptr;
    }
    return c;
}

std::string DisplayKey() {
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, nullptr)) return {};
    std::string h = host ? host : "";
    std::free(host);
    // A unix socket is the local display, as an empty host is.
    if (h == "unix") h.clear();
    // "unix:0" and ":0" both come out as ":0".
    return h + ":" + std::to_string(display);
}

}  // namespace desktop::qt
