#include "platform/desktop/qt/SizeHold.h"

#include <QWidget>
#include <QWindow>

#include <utility>

#include "platform/desktop/qt/Ewmh.h"

namespace desktop::qt {

void SizeHold::hold(QWidget* w) {
    QWindow* h = w->windowHandle();
    if (!h) return;
    // Written into WM_NORMAL_HINTS at once and again by Qt as it maps.
    h->setMinimumSize(w->size());
    h->setMaximumSize(w->size());
    if (!held_.contains(w)) connect(w, &QObject::destroyed, this, [this, w] { held_.remove(w); });
    held_.insert(w, w->testAttribute(Qt::WA_Moved) ? std::optional<QPoint>(w->pos()) : std::nullopt);
}

void SizeHold::release(QWidget* w, bool backInPlace) {
    auto it = held_.find(w);
    if (it == held_.end()) return;
    const std::optional<QPoint> asked = *it;
    held_.erase(it);
    disconnect(w, &QObject::destroyed, this, nullptr);
    // Asked of the server directly: Qt may not have seen the offset yet, and
    // would take a move to where it thinks the window is for no move at all.
    if (xcb_connection_t* c = ewmh::xcb(); c && asked && backInPlace) {
        const std::uint32_t xy[] = {std::uint32_t(asked->x()), std::uint32_t(asked->y())};
        xcb_configure_window(c, xcb_window_t(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
        xcb_flush(c);
    }
    if (QWindow* h = w->windowHandle()) {
        h->setMinimumSize(w->minimumSize());
        h->setMaximumSize(w->maximumSize());
    }
}

QWidget* SizeHold::heldWidget(QWindow* handle) const {
    for (auto it = held_.cbegin(); it != held_.cend(); ++it)
        if (it.key()->windowHandle() == handle) return it.key();
    return nullptr;
}

void SizeHold::exposed(QWindow* handle) {
    QWidget* w = heldWidget(handle);
    if (!w) return;
    xcb_connection_t* c = ewmh::xcb();
    if (!c) return release(w, false);
    auto tree = ewmh::own(xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(w->winId())), nullptr));
    if (!tree || tree->parent != tree->root) release(w, true);
}

std::optional<QPoint> SizeHold::takeAsked(QWidget* w) {
    auto it = held_.find(w);
    if (it == held_.end()) return std::nullopt;
    return std::exchange(*it, std::nullopt);
}

void SizeHold::pressed(QWindow* handle) {
    if (QWidget* w = heldWidget(handle)) release(w, false);
}

}  // namespace desktop::qt
