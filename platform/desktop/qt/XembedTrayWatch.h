#pragma once
// Tells when the X screen's system tray (the owner of _NET_SYSTEM_TRAY_S<n>)
// goes away, from the owner window's DestroyNotify, so that a docked icon
// needs no timer to notice a panel that stopped.
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <functional>

namespace desktop::qt {

class XembedTrayWatch : public QAbstractNativeEventFilter {
public:
    explicit XembedTrayWatch(std::function<void()> gone) : gone_(std::move(gone)) {}

    // Watches the tray that owns the selection now. False when there is none
    // (or no X connection): the caller has to look again later.
    bool follow();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> gone_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    bool installed_ = false;
};

}  // namespace desktop::qt
