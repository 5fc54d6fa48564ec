#include "platform/desktop/qt/XembedTrayWatch.h"

#include <QCoreApplication>

#include <string>

#include "platform/desktop/qt/Ewmh.h"

namespace desktop::qt {

bool XembedTrayWatch::follow() {
    if (owner_ != XCB_WINDOW_NONE) return true;
    xcb_connection_t* c = ewmh::xcb();
    if (!c) return false;
    if (selection_ == XCB_ATOM_NONE) {
        char* host = nullptr;
        int display = 0, screen = 0;
        if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
        std::free(host);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        auto r = ewmh::own(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr));
        if (!r) return false;
        selection_ = r->atom;
    }
    auto owner = ewmh::own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return false;
    if (!installed_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
    // Qt's own tray tracking selects the same mask on this window from this
    // connection, so asking for it again takes nothing away from Qt.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_void_cookie_t done = xcb_change_window_attributes_checked(c, owner->owner, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* e = xcb_request_check(c, done)) {
        std::free(e);  // gone between the two requests
        return false;
    }
    // It may have gone before the mask took: look once more.
    auto again = ewmh::own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    if (!again || again->owner != owner->owner) return false;
    owner_ = owner->owner;
    return true;
}

bool XembedTrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (owner_ == XCB_WINDOW_NONE || eventType != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    if (static_cast<const xcb_destroy_notify_event_t*>(message)->window != owner_) return false;
    owner_ = XCB_WINDOW_NONE;
    if (gone_) gone_();
    return false;  // Qt's tray tracking needs it too
}

}  // namespace desktop::qt
