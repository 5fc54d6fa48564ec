#include "platform/desktop/qt/ScreenAndPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/SwayIpc.h"

namespace desktop::qt {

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

std::optional<Panel> panel() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return std::nullopt;
    const QRect g = s->geometry();
    QRect a = s->availableGeometry();
    if (xcb_connection_t* c = ewmh::xcb(); c && a == g) {
        if (auto st = ewmh::strutsWithoutWorkArea(c))
            a = g.adjusted(st->left, st->top, -st->right, -st->bottom);
    }
    if (a == g && sway::running()) {
        if (auto area = sway::workArea(); area && g.contains(*area)) a = *area;
    }
    if (a == g || a.isEmpty()) return std::nullopt;
    // The strip the work area leaves free at each edge: 0 left, 1 top, 2 right, 3 bottom.
    const int strip[4] = {a.left() - g.left(), a.top() - g.top(), g.right() - a.right(), g.bottom() - a.bottom()};
    const int edge = int(std::max_element(strip, strip + 4) - strip);
    if (strip[edge] <= 0) return std::nullopt;
    Panel p;
    p.edge = edge;
    switch (edge) {
    case 0: p.rect = Rect{g.left(), g.top(), strip[0], g.height()}; break;
    case 1: p.rect = Rect{g.left(), g.top(), g.width(), strip[1]}; break;
    case 2: p.rect = Rect{a.right() + 1, g.top(), strip[2], g.height()}; break;
    default: p.rect = Rect{g.left(), a.bottom() + 1, g.width(), strip[3]}; break;
    }
    return p;
}

}  // namespace desktop::qt
