#pragma once
// The program's window key, Ctrl+Alt+N, taken on the root window so that it
// works wherever the focus is: a keyboard user reaches the program's windows
// with it, a note that came back by itself first.
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <functional>

namespace desktop::qt {

class WindowKey : public QAbstractNativeEventFilter {
public:
    WindowKey() = default;
    ~WindowKey() override;
    WindowKey(const WindowKey&) = delete;
    WindowKey& operator=(const WindowKey&) = delete;

    // Takes the key at the first call (off X11, or when another program holds
    // it, there is no key and the handler never runs).
    void onPressed(std::function<void()> handler);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool grab();
    void ungrab();

    std::function<void()> handler_;
    bool tried_ = false;
    xcb_keycode_t keycode_ = 0;
    xcb_window_t root_ = 0;
};

}  // namespace desktop::qt
