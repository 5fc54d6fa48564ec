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
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/desktop/Desktop.h"

class QScreen;

namespace desktop::qt {

// What the launcher's place follows: the screens, the primary's panel, its metrics.
struct DisplayLayout {
    std::vector<Rect> screens;
    std::optional<Panel> panel;
    ScreenMetrics metrics;
    bool operator==(const DisplayLayout& o) const;
};

// Which X events may change what the panels keep, with no connection: the
// root's work areas written, another desktop made the current one, a panel's strut written, a window with a strut
// mapped, a window mapped without one writing one later, a panel's window
// unmapped, moved or gone. It follows each panel it has seen: its top-level
// (a frame) and the window that holds its strut.
class PanelEvents {
public:
    struct Atoms {
        xcb_window_t root = XCB_WINDOW_NONE;
        xcb_atom_t workArea = XCB_ATOM_NONE;
        xcb_atom_t currentDesktop = XCB_ATOM_NONE;  // which of the screen work areas holds
        xcb_atom_t strutPartial = XCB_ATOM_NONE;
        xcb_atom_t strut = XCB_ATOM_NONE;
        std::set<xcb_atom_t> screenWorkAreas;  // _GTK_WORKAREAS_Dn
    };
    // What a look into a top-level found: the window within it that holds a
    // strut, if any, and the windows looked at.
    struct Look {
        std::optional<xcb_window_t> holder;
        std::vector<xcb_window_t> looked;
    };
    using LookInto = std::function<Look(xcb_window_t top)>;
    // Selects the given events on a window, for the watch's connection.
    using Select = std::function<void(xcb_window_t, std::uint32_t events)>;

    PanelEvents(Atoms atoms, Select select) : a_(std::move(atoms)), select_(std::move(select)) {}
    // Whether the event may concern a panel; a panel newly mapped is followed.
    bool concerns(const xcb_generic_event_t* event, const LookInto& look);
    // Follows a panel: its top-level and the window that holds its strut.
    void follow(xcb_window_t top, xcb_window_t holder);
    // A top-level mapped without a strut: a strut written later on one of
    // the windows looked at in it makes it a panel.
    void await(xcb_window_t top, const std::vector<xcb_window_t>& looked);

private:
    Atoms a_;
    Select select_;
    std::set<xcb_window_t> strutWindows_;         // the windows that hold a panel's strut
    std::set<xcb_window_t> panelTops_;            // their top-level windows (frames)
    std::map<xcb_window_t, xcb_window_t> await_;  // a window without a strut yet, and its top-level
};

// The layout last told; a look after a burst of events tells again only when
// the layout differs from it.
class LayoutGate {
public:
    explicit LayoutGate(DisplayLayout first) : last_(std::move(first)) {}
    bool changed(DisplayLayout now);
    const DisplayLayout& last() const { return last_; }

private:
    DisplayLayout last_;
};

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
    static DisplayLayout Now();
    void Start();
    void WatchScreen(QScreen* screen);
    void WatchX();
    void Select(xcb_window_t w, std::uint32_t events);
    void ReadX();
    void Changed();
    void Settled();

    std::function<void()> handler_;
    std::optional<LayoutGate> gate_;
    QTimer settle_;
    bool started_ = false;
    // A connection of the watch's own: the event masks it selects are its
    // own, which Qt's connection, setting its masks anew, cannot take away.
    xcb_connection_t* x_ = nullptr;
    std::unique_ptr<QSocketNotifier> xEvents_;
    std::optional<PanelEvents> events_;
};

}  // namespace desktop::qt
