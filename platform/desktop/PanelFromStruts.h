#pragma once
// The panel the launcher sits beside, from what the panels keep of the
// screen: a work area read for the screen, or the panels' struts where the
// work area is one rectangle for several screens.
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop {

// A window's _NET_WM_STRUT_PARTIAL: the widths kept at each edge of the whole
// root, and the stretch of that edge each one covers (inclusive root pixels).
// A plain _NET_WM_STRUT covers the whole edge.
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
    // Where the window that holds it lies, in root pixels; empty when not known.
    Rect window;
};
Strut WholeEdgeStrut(int left, int right, int top, int bottom);

// Pixels kept at each edge of one screen.
struct Strips {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Strips&) const = default;
};

// What the struts keep of `screen` (root pixels) on a root of the given size:
// the band each strut keeps from the root's edge, or, for a window that lies
// against the same edge of this screen, what the window covers of it.
Strips StripsOnScreen(const Rect& screen, int rootWidth, int rootHeight, const std::vector<Strut>& struts);

// What the windows that hold a strut at an edge cover of `screen` where they
// lie against that same edge of it. A panel may be drawn beyond its strut
// (Plasma 6's floating panel: a 56 px window, a 40 px strut); a window as
// deep as half the screen or more is no panel and counts for nothing.
Strips PanelWindowsOnScreen(const Rect& screen, const std::vector<Strut>& struts);

// The panel beside the bottom-right corner of one screen whose work area the
// window manager gives: that area, widened where a panel's window reaches
// further in than its strut.
std::optional<Panel> PanelOnScreen(const Rect& screen, const Rect& workArea, const std::vector<Strut>& struts);

// The strips a work area leaves at each edge of its screen.
Strips StripsOutside(const Rect& screen, const Rect& workArea);

// At each edge the wider of two readings.
Strips WiderAtEachEdge(const Strips& a, const Strips& b);

// The panel beside which the bottom-right corner lies: a bottom or right
// panel before any top or left one (these leave the corner free), the wider
// of the two, the bottom one on a tie; nothing when no edge is kept.
std::optional<Panel> PanelBeside(const Rect& screen, const Strips& strips);

}  // namespace desktop
