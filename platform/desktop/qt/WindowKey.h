#pragma once
// The program's window key, Ctrl+Alt+N, taken on the root window so that it
// works wherever the focus is: a keyboard user reaches the program's windows
// with it, a note that came back by itself first. Where another program holds
// it, Ctrl+Alt+Shift+N, and the user is told.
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

    // Takes the key at the first call (off X11, or when other programs hold
    // both keys, there is none and the handler never runs).
    void onPressed(std::function<void()> handler);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool grab(std::uint16_t modifiers);
    void ungrab(std::uint16_t modifiers);

    std::function<void()> handler_;
    bool tried_ = false;
    xcb_keycode_t keycode_ = 0;
    xcb_window_t root_ = 0;
    std::uint16_t modifiers_ = 0;  // of the key taken; none while there is no key
};

}  // namespace desktop::qt
