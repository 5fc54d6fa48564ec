#include "platform/desktop/SizeHold.h"

#include <QWidget>
#include <QWindow>

#include "platform/desktop/Ewmh.h"

namespace desktop {

void SizeHold::hold(QWidget* w) {
    QWindow* h = w->windowHandle();
    if (!h) return;
    // Written into WM_NORMAL_HINTS at once and again by Qt as it maps.
    h->setMinimumSize(w->size());
    h->setMaximumSize(w->size());
    if (!held_.contains(w)) connect(w, &QObject::destroyed, this, [this, w] { held_.remove(w); });
    held_.insert(w, w->testAttribute(Qt::WA_Moved) ? std::optional<QPoint>(w->pos()) : std::nullopt);
}

void SizeHold::release(QWidget* w) {
    auto it = held_.find(w);
    if (it == held_.end()) return;
    const std::optional<QPoint> asked = *it;
    held_.erase(it);
    disconnect(w, &QObject::destroyed, this, nullptr);
    // Asked of the server directly: Qt may not have seen the offset yet, and
    // would take a move to where it thinks the window is for no move at all.
    if (xcb_connection_t* c = ewmh::xcb(); c && asked) {
        const std::uint32_t xy[] = {std::uint32_t(asked->x()), std::uint32_t(asked->y())};
        xcb_configure_window(c, xcb_window_t(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
        xcb_flush(c);
    }
    if (QWindow* h = w->windowHandle()) {
        h->setMinimumSize(w->minimumSize());
        h->setMaximumSize(w->maximumSize());
    }
}

void SizeHold::releaseWindow(QWindow* handle) {
    for (auto it = held_.cbegin(); it != held_.cend(); ++it)
        if (it.key()->windowHandle() == handle) return release(it.key());
}

}  // namespace desktop
