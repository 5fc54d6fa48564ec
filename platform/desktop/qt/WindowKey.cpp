#include "platform/desktop/qt/WindowKey.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/KeyHeldNotice.h"

namespace desktop::qt {

namespace {

constexpr xcb_keysym_t kKeysymN = 0x006e;
constexpr std::uint16_t kModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;   // Ctrl+Alt
// Caps Lock and Num Lock do not change the key.
constexpr std::uint16_t kIgnored[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kCounted = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = ewmh::own(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int per = reply->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        if (per > 0 && syms[k * per] == keysym) return xcb_keycode_t(setup->min_keycode + k);
    return 0;
}

}  // namespace

WindowKey::~WindowKey() { ungrab(modifiers_); }

void WindowKey::onPressed(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (tried_) return;
    tried_ = true;
    xcb_connection_t* c = ewmh::xcb();
    if (!c) return;  // not on X11: no key, and nothing taken from anyone
    if (grab(kModifiers)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        return;
    }
    if (!keycode_) return;  // no N on this keyboard
    // Another program holds it: left to that program. The same letter with
    // Shift too, and the user is told which, so that the key is not silently gone.
    const bool second = grab(kModifiers | XCB_MOD_MASK_SHIFT);
    if (second) QCoreApplication::instance()->installNativeEventFilter(this);
    TellKeyHeld(second ? KeyHeld::SecondKeyInstead : KeyHeld::NoKey);
}

bool WindowKey::grab(std::uint16_t modifiers) {
    xcb_connection_t* c = ewmh::xcb();
    if (!c) return false;
    if (!keycode_) keycode_ = keycodeOf(c, kKeysymN);
    if (!keycode_) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool all = true;
    for (std::uint16_t extra : kIgnored) {
        // Not the owner's events: the press comes to the root even while one
        // of the program's own windows has the focus.
        xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 0, root_, modifiers | extra, keycode_, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            all = false;
        }
    }
    if (!all) {
        ungrab(modifiers);
        return false;
    }
    modifiers_ = modifiers;
    return true;
}

void WindowKey::ungrab(std::uint16_t modifiers) {
    xcb_connection_t* c = ewmh::xcb();
    if (!c || !keycode_ || !root_ || !modifiers) return;
    for (std::uint16_t extra : kIgnored) xcb_ungrab_key(c, keycode_, root_, modifiers | extra);
    xcb_flush(c);
    if (modifiers == modifiers_) modifiers_ = 0;
}

bool WindowKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!modifiers_ || eventType != QByteArrayLiteral("xcb_generic_event_t")) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != root_ || press->detail != keycode_ || (press->state & kCounted) != modifiers_) return false;
    // After Qt has taken the press's time: the window asked to take the focus
    // is then asked at the moment of the key, which the window manager honours.
    if (handler_) QTimer::singleShot(0, QCoreApplication::instance(), [handler = handler_] { handler(); });
    return false;
}

}  // namespace desktop::qt
