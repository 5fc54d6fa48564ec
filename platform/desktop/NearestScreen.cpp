#include "platform/desktop/NearestScreen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace desktop {

namespace {

// Sums of a coordinate and a length are taken wide: they never overflow.
std::int64_t End(int at, int length) { return std::int64_t(at) + length; }

bool Inside(const Rect& w, const Rect& s) {
    return w.left >= s.left && w.top >= s.top && End(w.left, w.width) <= End(s.left, s.width) &&
           End(w.top, w.height) <= End(s.top, s.height);
}

std::int64_t Span(std::int64_t from, std::int64_t to) { return std::max<std::int64_t>(0, to - from); }

std::int64_t OverlapArea(const Rect& a, const Rect& b) {
    const std::int64_t w = Span(std::max(a.left, b.left), std::min(End(a.left, a.width), End(b.left, b.width)));
    const std::int64_t h = Span(std::max(a.top, b.top), std::min(End(a.top, a.height), End(b.top, b.height)));
    return w * h;
}

// Squared distance between the nearest points of two rectangles apart.
std::int64_t GapSquared(const Rect& a, const Rect& b) {
    const std::int64_t dx = std::max(Span(End(a.left, a.width), b.left), Span(End(b.left, b.width), a.left));
    const std::int64_t dy = std::max(Span(End(a.top, a.height), b.top), Span(End(b.top, b.height), a.top));
    return dx * dx + dy * dy;
}

int Clamp(int at, int length, int from, int room) {
    if (length >= room) return from;
    return int(std::clamp<std::int64_t>(at, from, End(from, room) - length));
}

}  // namespace

Rect KeptOnScreens(const Rect& window, const std::vector<Rect>& screens) {
    if (screens.empty()) return window;
    for (const Rect& s : screens)
        if (Inside(window, s)) return window;
    // The screen it overlaps most; when it overlaps none, the closest; on a
    // tie the first listed (the primary).
    const Rect* best = nullptr;
    std::int64_t bestOverlap = 0, bestGap = std::numeric_limits<std::int64_t>::max();
    for (const Rect& s : screens) {
        const std::int64_t overlap = OverlapArea(window, s), gap = overlap > 0 ? 0 : GapSquared(window, s);
        if (!best || overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
            best = &s;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    Rect kept = window;
    kept.left = Clamp(window.left, window.width, best->left, best->width);
    kept.top = Clamp(window.top, window.height, best->top, best->height);
    return kept;
}

}  // namespace desktop
