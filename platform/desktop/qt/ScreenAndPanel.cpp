/*
 * Turns the toolkit's screens into the desktop's rectangles and metrics, and finds where the panel
 * lies. panel() gathers its facts through an XSources built on the toolkit, the X server and sway.
 * It then hands them to panelFrom, which tries, in order: struts on each screen when there are
 * several, the toolkit's available area, the largest struts when no work area is published, and
 * sway's workspace.
 */
#include "platform/desktop/qt/ScreenAndPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/SwayIpc.h"

namespace desktop::qt {

namespace {

Rect ToRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// The X server's and the toolkit's.
class XSources : public PanelSources {
public:
    // primary() and available() dereference screen_ unchecked, so panelFrom asks this first.
    bool hasPrimary() override { return screen_ != nullptr; }
    Rect primary() override { return ToRect(screen_->geometry()); }
    Rect available() override { return ToRect(screen_->availableGeometry()); }
    bool severalScreens() override { return QGuiApplication::screens().size() > 1; }
    bool readsX() override { return c_ != nullptr; }
    int rootWidth() override { return ewmh::rootSize(c_).width(); }
    int rootHeight() override { return ewmh::rootSize(c_).height(); }
    std::vector<Strut> struts() override { return ewmh::mappedStruts(c_); }
    std::optional<Rect> screenWorkArea(const Rect& screen) override {
        if (auto area = ewmh::screenWorkArea(c_, ToQRect(screen))) return ToRect(*area);
        return std::nullopt;
    }
    bool publishesWorkArea() override { return ewmh::publishesWorkArea(c_); }
    bool sway() override { return sway::running(); }
    std::optional<Rect> swayWorkArea(const Rect& screen) override {
        if (auto area = sway::workArea(ToQRect(screen))) return ToRect(*area);
        return std::nullopt;
    }

private:
    // Both are read once, when panel() builds the sources; c_ is null off X, and readsX reports
    // that.
    QScreen* screen_ = QGuiApplication::primaryScreen();
    xcb_connection_t* c_ = ewmh::xcb();
};

// adjusted moves each edge inward, e.g. 0,0 1920x1080 with bottom 40 gives 0,0 1920x1040.
Rect Shrunk(const Rect& g, int left, int top, int right, int bottom) {
    return ToRect(ToQRect(g).adjusted(left, top, -right, -bottom));
}

}  // namespace

ScreenMetrics screenMetrics() {
    ScreenMetrics m;
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen the default metrics are returned unchanged.
    if (!s) return m;
    const double dpiX = s->logicalDotsPerInchX(), dpiY = s->logicalDotsPerInchY();
    // A nonpositive dpi keeps the default. At 96 dpi this is 1440/96 = 15 twips per pixel, so a
    // width of 1920 is 28800 twips.
    if (dpiX > 0) m.twipsPerPixelX = float(1440.0 / dpiX);
    if (dpiY > 0) m.twipsPerPixelY = float(1440.0 / dpiY);
    m.widthTwips = float(s->geometry().width()) * m.twipsPerPixelX;
    m.heightTwips = float(s->geometry().height()) * m.twipsPerPixelY;
    return m;
}

std::vector<Rect> screens() {
    std::vector<Rect> all;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return all;
    all.push_back(ToRect(primary->geometry()));
    // The primary is pushed first and skipped here, so it is never listed twice.
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) all.push_back(ToRect(s->geometry()));
    return all;
}

std::optional<Panel> panel() {
    XSources x;
    return panelFrom(x);
}

namespace {

// With several screens Qt's work area is the whole screen: the one rectangle
// the window manager publishes spans them all. What each panel keeps is then
// read from its strut.
std::optional<Panel> PanelOfSeveralScreens(PanelSources& s, const Rect& g) {
    if (s.sway()) {
        // sway's bars keep no strut: the workspace shown on the screen tells.
        const std::optional<Rect> area = s.swayWorkArea(g);
        // No workspace area, or one covering the whole screen, means no bar keeps an edge.
        if (!area || *area == g) return std::nullopt;
        return PanelBeside(g, StripsOutside(g, *area));
    }
    Strips strips = StripsOnScreen(g, s.rootWidth(), s.rootHeight(), s.struts());
    // Cinnamon's panel is drawn by the shell and has no window, so no
    // strut: muffin tells of it only in the work area it gives the screen.
    if (auto area = s.screenWorkArea(g)) strips = WiderAtEachEdge(strips, StripsOutside(g, *area));
    return PanelBeside(g, strips);
}

}  // namespace

std::optional<Panel> panelFrom(PanelSources& s) {
    if (!s.hasPrimary()) return std::nullopt;
    const Rect g = s.primary();
    if (s.readsX() && s.severalScreens()) return PanelOfSeveralScreens(s, g);
    Rect a = s.available();
    // The struts, read once.
    std::optional<std::vector<Strut>> read;
    // The struts are fetched at most once and only if needed; the optional tells "not read" from
    // "read and empty".
    auto struts = [&]() -> const std::vector<Strut>& {
        if (!read) read = s.struts();
        return *read;
    };
    // With no published work area the available area equals the screen, so the deepest strut on
    // each edge stands in for it; struts of bottom 40 and bottom 30 shrink the bottom by 40.
    if (s.readsX() && a == g && !s.publishesWorkArea()) {
        if (!struts().empty()) {
            int left = 0, top = 0, right = 0, bottom = 0;
            for (const Strut& st : struts()) {
                left = std::max(left, st.left);
                right = std::max(right, st.right);
                top = std::max(top, st.top);
                bottom = std::max(bottom, st.bottom);
            }
            a = Shrunk(g, left, top, right, bottom);
        }
    }
    // Still the whole screen in a sway session, so the workspace sway leaves free is used instead.
    if (a == g && s.sway()) {
        if (auto area = s.swayWorkArea(g)) a = *area;
    }
    // An area left empty by the struts gives no panel.
    if (a.width <= 0 || a.height <= 0) return std::nullopt;
    if (s.readsX()) return PanelOnScreen(g, a, struts());
    // Off X there are no struts, so an area equal to the screen means no panel.
    if (a == g) return std::nullopt;
    return PanelBeside(g, StripsOutside(g, a));
}

}  // namespace desktop::qt
