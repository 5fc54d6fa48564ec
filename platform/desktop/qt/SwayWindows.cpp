#include "platform/desktop/qt/SwayWindows.h"

#include <QWidget>
#include <QWindow>

#include <cstdint>

#include "platform/desktop/qt/SizeHold.h"
#include "platform/desktop/qt/SwayIpc.h"

namespace desktop::qt::sway {

namespace {

bool mapped(QWidget* w) { return w->windowHandle() && w->windowHandle()->isVisible(); }

std::uint32_t idOf(QWidget* w) { return std::uint32_t(w->winId()); }

}  // namespace

void Windows::focus(QWidget* w) {
    if (running() && mapped(w)) focusWindow(idOf(w));
}

void Windows::opacitySet(QWidget* w, double opacity) {
    if (!running() || !mapped(w)) return;
    if (setOpacity(idOf(w), opacity)) opacityTold_.insert(w);
    else opacityTold_.remove(w);
}

// sway focuses a window mapped again as it does a new one, taking the focus
// from the window the user types in. A window's first map stays sway's to
// focus: a new window is expected to get the focus, and the program activates
// it just after.
void Windows::showingWithoutFocus(QWidget* w) {
    if (!running() || mapped(w) || !shownBefore_.contains(w)) return;
    const std::uint32_t id = idOf(w);
    if (!focusRefused_.contains(id) && refuseFocusOnMap(id)) focusRefused_.insert(id);
}

void Windows::shown(QWidget* w) {
    opacityTold_.remove(w);
    shownBefore_.insert(w);
}

void Windows::pressed(QWindow* handle) {
    if (!running()) return;
    if (QWidget* w = QWidget::find(WId(handle->winId()))) pending_.remove(w);
}

void Windows::moved(QWidget* w, bool bySway, std::optional<double> opacity) {
    if (!running() || !mapped(w)) return;
    if (bySway) return movedBySway(w, opacity);
    pending_.remove(w);
    placeWindow(idOf(w), w->x(), w->y());
}

// sway moves a window when it takes it: it goes back where the program had
// placed it, and only now can sway be given its opacity.
void Windows::movedBySway(QWidget* w, std::optional<double> opacity) {
    std::optional<QPoint> asked = sizeHold_.takeAsked(w);
    if (!asked) {
        auto it = pending_.find(w);
        if (it != pending_.end()) {
            asked = *it;
            pending_.erase(it);
        }
    }
    if (asked) placeWindow(idOf(w), asked->x(), asked->y());
    if (opacity && !opacityTold_.contains(w)) opacitySet(w, *opacity);
    if (sticky_.contains(w)) setSticky(idOf(w));
}

void Windows::keepOnEveryWorkspace(QWidget* w) {
    sticky_.insert(w);
    if (running() && mapped(w)) setSticky(idOf(w));
}

void Windows::resized(QWidget* w, bool bySway) {
    if (!running() || !mapped(w) || bySway) return;
    pending_.insert(w, w->pos());
}

void Windows::forget(QWidget* w) {
    pending_.remove(w);
    opacityTold_.remove(w);
    shownBefore_.remove(w);
    sticky_.remove(w);
}

}  // namespace desktop::qt::sway
