#pragma once
// Tells when the desktop the launcher is placed on changes: screens added,
// removed or resized, another primary (Qt's screen signals, from RandR), or
// the panels keeping another part of the primary (the root's work areas,
// panels mapped, unmapped, moved or gone, a panel's strut changed). Only events:
// nothing runs while the desktop holds still.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/desktop/Desktop.h"

class QScreen;

namespace desktop::qt {

class DisplayWatch : public QObject {
public:
    DisplayWatch();
    ~DisplayWatch() override;

    // The handler runs once a burst of changes has settled, and only when the
    // screens, the primary or its panel differ from what they were.
    void onChange(std::function<void()> handler);
    // The panels, struts and work areas watched on the X server from now on
    // (after onChange); what changed since onChange is looked at once.
    void watchPanels();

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
    void WatchX();
    void WatchStruts();
    void Follow(xcb_window_t top, xcb_window_t holder);
    void Select(xcb_window_t w, std::uint32_t events);
    void ReadX();
    void Changed();
    void Settled();

    std::function<void()> handler_;
    Layout last_;
    QTimer settle_;
    bool started_ = false;
    // A connection of the watch's own: the event masks it selects are its
    // own, which Qt's connection, setting its masks anew, cannot take away.
    xcb_connection_t* x_ = nullptr;
    std::unique_ptr<QSocketNotifier> xEvents_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t workArea_ = XCB_ATOM_NONE;
    xcb_atom_t strutPartial_ = XCB_ATOM_NONE;
    xcb_atom_t strut_ = XCB_ATOM_NONE;
    std::set<xcb_atom_t> screenWorkAreas_;  // _GTK_WORKAREAS_Dn
    std::set<xcb_window_t> strutWindows_;  // the windows that hold a panel's strut
    std::set<xcb_window_t> panelTops_;     // their top-level windows (frames)
};

}  // namespace desktop::qt
