#include "platform/desktop/PanelFromStruts.h"

#include <algorithm>

namespace desktop {

namespace {

bool Overlaps(int start, int end, int from, int length) { return start <= from + length - 1 && end >= from; }

}  // namespace

Strut WholeEdgeStrut(int left, int right, int top, int bottom) {
    constexpr int kAll = 0x7FFFFFFF;
    Strut s;
    s.left = left, s.right = right, s.top = top, s.bottom = bottom;
    s.leftEndY = s.rightEndY = s.topEndX = s.bottomEndX = kAll;
    return s;
}

Strips StripsOnScreen(const Rect& screen, int rootWidth, int rootHeight, const std::vector<Strut>& struts) {
    Strips k;
    const int screenRight = screen.left + screen.width, screenBottom = screen.top + screen.height;
    for (const Strut& s : struts) {
        // Each strut keeps a band from a root edge inward; on this screen it
        // keeps what of the band lies on it.
        if (s.left > screen.left && Overlaps(s.leftStartY, s.leftEndY, screen.top, screen.height))
            k.left = std::max(k.left, std::min(s.left, screenRight) - screen.left);
        if (s.top > screen.top && Overlaps(s.topStartX, s.topEndX, screen.left, screen.width))
            k.top = std::max(k.top, std::min(s.top, screenBottom) - screen.top);
        if (const int from = rootWidth - s.right;
            s.right > 0 && from < screenRight && Overlaps(s.rightStartY, s.rightEndY, screen.top, screen.height))
            k.right = std::max(k.right, screenRight - std::max(from, screen.left));
        if (const int from = rootHeight - s.bottom;
            s.bottom > 0 && from < screenBottom && Overlaps(s.bottomStartX, s.bottomEndX, screen.left, screen.width))
            k.bottom = std::max(k.bottom, screenBottom - std::max(from, screen.top));
    }
    // Some bars (i3bar) count their strut from the edge of the screen they
    // are drawn on, not from the root's: where that screen stops short of
    // the root's edge, the band misses the bar that the user sees.
    return WiderAtEachEdge(k, PanelWindowsOnScreen(screen, struts));
}

Strips PanelWindowsOnScreen(const Rect& screen, const std::vector<Strut>& struts) {
    Strips k;
    const int screenRight = screen.left + screen.width, screenBottom = screen.top + screen.height;
    for (const Strut& s : struts) {
        const Rect& w = s.window;
        if (w.width <= 0 || w.height <= 0) continue;
        const bool sharesColumns = w.left <= screen.right() && w.right() >= screen.left;
        const bool sharesRows = w.top <= screen.bottom() && w.bottom() >= screen.top;
        const bool thinAcross = 2 * w.height < screen.height, thinAlong = 2 * w.width < screen.width;
        if (s.bottom > 0 && thinAcross && sharesColumns && w.bottom() == screen.bottom() && w.top >= screen.top)
            k.bottom = std::max(k.bottom, screenBottom - w.top);
        if (s.top > 0 && thinAcross && sharesColumns && w.top == screen.top && w.bottom() <= screen.bottom())
            k.top = std::max(k.top, w.bottom() + 1 - screen.top);
        if (s.right > 0 && thinAlong && sharesRows && w.right() == screen.right() && w.left >= screen.left)
            k.right = std::max(k.right, screenRight - w.left);
        if (s.left > 0 && thinAlong && sharesRows && w.left == screen.left && w.right() <= screen.right())
            k.left = std::max(k.left, w.right() + 1 - screen.left);
    }
    return k;
}

std::optional<Panel> PanelOnScreen(const Rect& screen, const Rect& workArea, const std::vector<Strut>& struts) {
    return PanelBeside(screen, WiderAtEachEdge(StripsOutside(screen, workArea), PanelWindowsOnScreen(screen, struts)));
}

Strips StripsOutside(const Rect& screen, const Rect& workArea) {
    return Strips{workArea.left - screen.left, workArea.top - screen.top, screen.right() - workArea.right(),
                  screen.bottom() - workArea.bottom()};
}

Strips WiderAtEachEdge(const Strips& a, const Strips& b) {
    return Strips{std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

std::optional<Panel> PanelBeside(const Rect& screen, const Strips& strips) {
    // Nothing is left of a screen whose strips cover it all.
    if (strips.left + strips.right >= screen.width || strips.top + strips.bottom >= screen.height) return std::nullopt;
    int edge;
    if (strips.bottom > 0 || strips.right > 0) edge = strips.bottom >= strips.right ? 3 : 2;
    else if (strips.left > 0 || strips.top > 0) edge = strips.left >= strips.top ? 0 : 1;
    else return std::nullopt;
    Panel p;
    p.edge = edge;
    const Rect& g = screen;
    switch (edge) {
        case 0: p.rect = Rect{g.left, g.top, strips.left, g.height}; break;
        case 1: p.rect = Rect{g.left, g.top, g.width, strips.top}; break;
        case 2: p.rect = Rect{g.right() + 1 - strips.right, g.top, strips.right, g.height}; break;
        default: p.rect = Rect{g.left, g.bottom() + 1 - strips.bottom, g.width, strips.bottom}; break;
    }
    return p;
}

}  // namespace desktop
