#pragma once
// Tells when the desktop the launcher is placed on changes: screens added,
// removed or resized, another primary (Qt's screen signals, from RandR), or
// the panels keeping another part of the primary (the root's _NET_WORKAREA;
// where the window manager publishes none, panels mapped and unmapped). Only
// events: nothing runs while the desktop holds still.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

class QScreen;

#include <functional>
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

class DisplayWatch : public QObject, public QAbstractNativeEventFilter {
public:
    DisplayWatch();
    ~DisplayWatch() override;

    // The handler runs once a burst of changes has settled, and only when the
    // screens, the primary or its panel differ from what they were.
    void onChange(std::function<void()> handler);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Layout {
        std::vector<Rect> screens;
        std::optional<Panel> panel;
        ScreenMetrics metrics;
        bool operator==(const Layout& o) const;
    };
    static Layout Now();
    void Start();
    void WatchScreen(QScreen* screen);
    void Changed();
    void Settled();

    std::function<void()> handler_;
    Layout last_;
    QTimer settle_;
    bool started_ = false;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t workArea_ = XCB_ATOM_NONE;
};

}  // namespace desktop::qt
