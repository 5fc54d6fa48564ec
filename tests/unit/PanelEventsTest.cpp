// Which X events the display watch takes for a change of the panels: a table
// of event sequences on a small desk, and the windows it selects events on.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/desktop/qt/DisplayWatch.h"

using desktop::qt::PanelEvents;

namespace {

// The atom values only need to differ from one another. kAreas0 is the one per-screen work-area
// atom given to PanelEvents, and kName is an atom it is not told about.
enum : xcb_atom_t { kWorkArea = 100, kCurrentDesktop, kStrutPartial, kStrut, kSupported, kAreas0, kName };
// Each client window id is its top window's id + 1, as the look function below assumes.
constexpr xcb_window_t kRoot = 1, kPanel = 0x200, kPanelClient = 0x201, kNote = 0x300, kLate = 0x400,
                       kLateClient = 0x401;

// A Step is one event to feed in, together with whether concerns() should report it.
struct Step {
    std::uint8_t type;
    xcb_window_t window;
    xcb_atom_t atom;   // a property's
    bool concerns;
};

// The event is built zeroed, with the typed X event struct laid over it; every X core event fits
// the 32 bytes of xcb_generic_event_t.
xcb_generic_event_t Event(const Step& s) {
    xcb_generic_event_t raw{};
    switch (s.type) {
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(&raw);
            e->response_type = s.type;
            e->window = s.window;
            e->atom = s.atom;
            break;
        }
        case XCB_MAP_NOTIFY: {  // as the root's substructure reports it
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(&raw);
            e->response_type = s.type;
            e->event = kRoot;
            e->window = s.window;
            break;
        }
        // Destroy notify and any other type are built here, with the root as the reporting window.
        default: {
            auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(&raw);
            e->response_type = s.type;
            e->event = kRoot;
            e->window = s.window;
            break;
        }
    }
    return raw;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    xcb_window_t followed;  // the strut window then followed, or none
};

TEST(PanelEvents, WhatConcernsAPanel) {
    // `followed` is the window expected to end up with property and structure events selected. The
    // late window's property change of kName is not taken because it holds no strut yet.
    const Case cases[] = {
        {"a panel mapped with its strut, then its strut written again",
         {{XCB_MAP_NOTIFY, kPanel, 0, true}, {XCB_PROPERTY_NOTIFY, kPanelClient, kStrutPartial, true}},
         kPanelClient},
        {"a window mapped with no strut that writes one once mapped",
         {{XCB_MAP_NOTIFY, kLate, 0, false},
          {XCB_PROPERTY_NOTIFY, kLateClient, kName, false},
          {XCB_PROPERTY_NOTIFY, kLateClient, kStrut, true},
          {XCB_PROPERTY_NOTIFY, kLateClient, kStrut, true}},
         kLateClient},
        {"a note: no strut before or after",
         {{XCB_MAP_NOTIFY, kNote, 0, false}, {XCB_PROPERTY_NOTIFY, kNote, kStrutPartial, false}},
         XCB_WINDOW_NONE},
        {"a window gone before it wrote its strut; its id again, never mapped",
         {{XCB_MAP_NOTIFY, kLate, 0, false},
          {XCB_DESTROY_NOTIFY, kLate, 0, false},
          {XCB_PROPERTY_NOTIFY, kLateClient, kStrut, false}},
         XCB_WINDOW_NONE},
        {"the root: its work areas and the current desktop, not what else it holds",
         {{XCB_PROPERTY_NOTIFY, kRoot, kWorkArea, true},
          {XCB_PROPERTY_NOTIFY, kRoot, kAreas0, true},
          {XCB_PROPERTY_NOTIFY, kRoot, kCurrentDesktop, true},
          {XCB_PROPERTY_NOTIFY, kRoot, kSupported, false}},
         XCB_WINDOW_NONE},
        {"a panel gone", {{XCB_MAP_NOTIFY, kPanel, 0, true}, {XCB_DESTROY_NOTIFY, kPanel, 0, true}}, kPanelClient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The desk: the panel's client holds its strut; the late window's
        // client gets one when a strut is written on it.
        std::map<xcb_window_t, bool> strutOn{{kPanelClient, true}};
        PanelEvents::Atoms atoms;
        atoms.root = kRoot;
        atoms.workArea = kWorkArea;
        atoms.currentDesktop = kCurrentDesktop;
        atoms.strutPartial = kStrutPartial;
        atoms.strut = kStrut;
        atoms.screenWorkAreas = {kAreas0};
        std::map<xcb_window_t, std::uint32_t> selected;
        // The selector callback keeps only the last mask chosen per window, so the checks below
        // see each window's final selection.
        PanelEvents events(atoms, [&](xcb_window_t w, std::uint32_t mask) { selected[w] = mask; });
        // look reports the top window and its client as looked into, and names the client as the
        // strut holder only while strutOn marks it.
        const PanelEvents::LookInto look = [&](xcb_window_t top) {
            PanelEvents::Look l;
            const xcb_window_t client = top + 1;
            l.looked = {top, client};
            if (strutOn[client]) l.holder = client;
            return l;
        };
        for (const Step& s : c.steps) {
            // Marking the late client before calling concerns() means a look during this event
            // already finds the strut it writes.
            if (s.type == XCB_PROPERTY_NOTIFY && s.window == kLateClient && s.atom == kStrut)
                strutOn[kLateClient] = true;
            const xcb_generic_event_t e = Event(s);
            EXPECT_EQ(events.concerns(&e, look), s.concerns) << "event " << int(s.type) << " on " << s.window;
        }
        // A followed panel's strut window tells of its strut and of its going;
        // a window waited on, of its properties only.
        constexpr std::uint32_t kFollowed = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Exactly the followed window has both masks; the panel's client, the late client and the
        // note must not have them otherwise.
        for (xcb_window_t w : {kPanelClient, kLateClient, kNote})
            EXPECT_EQ(selected.count(w) && selected[w] == kFollowed, w == c.followed) << "window " << w;
        // A late client that is selected but not followed must have property changes only, as in
        // the case where it goes before writing a strut.
        if (c.followed != kLateClient && selected.count(kLateClient)) {
            EXPECT_EQ(selected[kLateClient], std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE));
        }
    }
}

}  // namespace
