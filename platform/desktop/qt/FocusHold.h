#pragma once
// A window given the focus keeps it against the window manager's own late
// fallback. When a focused window goes, openbox (3.6) answers with a focus on
// its own window when it has no other to take; under load that request can
// reach the server after the program's activation of its next window, with a
// later time, and the keyboard is left reaching nothing. The activation is
// asked as of the server's present time once the server has seen the window
// go, and asked again if the window manager then focuses its own window.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>

namespace desktop::qt {

class FocusHold : public QObject, public QAbstractNativeEventFilter {
public:
    FocusHold();
    ~FocusHold() override;

    // The window is to have the focus (the toolkit has asked for it already).
    void give(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // How long after the activation a focus on the window manager's own
    // window counts as its fallback rather than anything the user did, and
    // how many times it is answered (a window manager that keeps taking the
    // focus back is left to it).
    static constexpr int kWatchMs = 5000;
    static constexpr int kAsksAgain = 3;

private:
    void ask(xcb_connection_t* c, bool again);
    void stopWatching();

    QPointer<QWidget> window_;
    xcb_window_t wmWindow_ = XCB_WINDOW_NONE;  // watched for the window manager's own focus
    std::uint32_t selectedBefore_ = 0;         // what the program selected on it before
    int asksLeft_ = 0;
    unsigned round_ = 0;  // one for each window given the focus
    bool filtering_ = false;
    QTimer watch_;
};

}  // namespace desktop::qt
