// A form on the screens: its place kept when shown again, a change of the
// screens heard once it is back, and a window left off every screen moved
// onto the nearest.
#include <QWindow>
#include <algorithm>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/NearestScreen.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/native/Native.h"
#include "platform/forms/native/Widgets.h"

namespace forms {

void Form::KeepPlaceOnShow() {
    if (!shownOnce_ || window_->isVisible()) return;
    if (keepOnScreensWhenShown_) {
        keepOnScreensWhenShown_ = false;
        KeepOnScreens();
    }
    const QPoint at = RootPosition();
    window_->move(at);
    if (QWindow* h = window_->windowHandle()) h->setPosition(at);
}

void Form::DisplayChanged() {
    // The same place on the root may now count from another origin; a
    // window away keeps its place, read again once it is back.
    if (window_->isVisible()) NativeMoved();
    displayChangePending_ = true;
    RaisePendingDisplayChange();
}

// A window that is away (hidden, or minimized) hears of a display change once
// the program shows or restores it: moved while the window manager keeps it
// withdrawn or iconic, or maps it so, it came out of that state shown in full.
void Form::RaisePendingDisplayChange() {
    if (!displayChangePending_ || wmStateReport_ || !loaded_ || Ended()) return;
    if (windowState_ == 1 || !window_->isVisible() || window_->isMinimized()) return;
    displayChangePending_ = false;
    Fire(*this, [this] { Form_DisplayChange(); });
}

void Form::KeepReachable() {
    if (!loaded_ || !shownOnce_) return;
    if (window_->isVisible()) KeepOnScreens();
    else keepOnScreensWhenShown_ = true;
}

void Form::KeepOnScreens() {
    std::vector<desktop::Rect> screens = desktop::current().screens();
    if (screens.empty()) screens.push_back({0, 0, native::PixelsX(Screen.Width()), native::PixelsY(Screen.Height())});
    const QPoint at = RootPosition();
    const desktop::Rect now{at.x(), at.y(), std::max(1, native::PixelsX(width_)),
                            std::max(1, native::PixelsY(height_))};
    const desktop::Rect kept = desktop::KeptOnScreens(now, screens);
    if (kept == now) return;
    const desktop::Point origin = desktop::PrimaryOrigin();
    if (kept.left != now.left) left_ = native::TwipsX(kept.left - origin.x);
    if (kept.top != now.top) top_ = native::TwipsY(kept.top - origin.y);
    window_->move(RootPosition());
    if (QWindow* h = window_->windowHandle()) h->setPosition(RootPosition());
}

}  // namespace forms
