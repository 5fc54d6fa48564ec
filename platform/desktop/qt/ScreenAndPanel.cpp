#include "platform/desktop/qt/ScreenAndPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/desktop/PanelFromStruts.h"
#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/SwayIpc.h"

namespace desktop::qt {

namespace {

Rect ToRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

ScreenMetrics screenMetrics() {
    ScreenMetrics m;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return m;
    const double dpiX = s->logicalDotsPerInchX(), dpiY = s->logicalDotsPerInchY();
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
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) all.push_back(ToRect(s->geometry()));
    return all;
}

std::optional<Panel> panel() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return std::nullopt;
    const QRect g = s->geometry();
    xcb_connection_t* c = ewmh::xcb();
    // With several screens Qt's work area is the whole screen: the one
    // rectangle the window manager publishes spans them all. What each panel
    // keeps is then read from its strut.
    if (c && QGuiApplication::screens().size() > 1) {
        if (sway::running()) {
            // sway's bars keep no strut: the workspace shown on the screen tells.
            const std::optional<QRect> area = sway::workArea(g);
            if (!area || *area == g) return std::nullopt;
            return PanelBeside(ToRect(g), StripsOutside(ToRect(g), ToRect(*area)));
        }
        const QSize root = ewmh::rootSize(c);
        Strips strips = StripsOnScreen(ToRect(g), root.width(), root.height(), ewmh::mappedStruts(c));
        // Cinnamon's panel is drawn by the shell and has no window, so no
        // strut: muffin tells of it only in the work area it gives the screen.
        if (auto area = ewmh::screenWorkArea(c, g))
            strips = WiderAtEachEdge(strips, StripsOutside(ToRect(g), ToRect(*area)));
        return PanelBeside(ToRect(g), strips);
    }
    QRect a = s->availableGeometry();
    if (c && a == g) {
        if (auto st = ewmh::strutsWithoutWorkArea(c)) a = g.adjusted(st->left, st->top, -st->right, -st->bottom);
    }
    if (a == g && sway::running()) {
        if (auto area = sway::workArea(g)) a = *area;
    }
    if (a.isEmpty()) return std::nullopt;
    if (c) return PanelOnScreen(ToRect(g), ToRect(a), ewmh::mappedStruts(c));
    if (a == g) return std::nullopt;
    return PanelBeside(ToRect(g), StripsOutside(ToRect(g), ToRect(a)));
}

}  // namespace desktop::qt
