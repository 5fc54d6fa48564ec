#include "platform/desktop/qt/TrayDocking.h"

#include <QCoreApplication>

#include <cstdio>

namespace desktop::qt {

TrayDocking::TrayDocking(std::function<bool()> shownNow, int lostAfterMs) : shownNow_(std::move(shownNow)) {
    lostTimer_.setSingleShot(true);
    lostTimer_.setInterval(lostAfterMs);
    QObject::connect(&lostTimer_, &QTimer::timeout, [this] { awayTooLong(); });
}

void TrayDocking::follow(const TrayLook& look) {
    if (look.registering) {
        // The watcher's answer decides; Away keeps its state, without its timer.
        lostTimer_.stop();
        return;
    }
    if (look.shown) toShown(look.docked);
    else if (state_ == State::Idle) toWaiting();
    else if (state_ == State::Shown) toAway();
}

void TrayDocking::toWaiting() {
    state_ = State::Waiting;
    if (saidNoTray_) return;
    saidNoTray_ = true;
    std::fprintf(stderr,
                 "%s: no notification area found; a minimized window stays minimized until one shows "
                 "the icon\n",
                 qPrintable(QCoreApplication::applicationName()));
}

// With no icon docked (the waiting ones were removed), the icons count as
// shown; Idle stays Idle until a tray has shown one.
void TrayDocking::toShown(bool docked) {
    const bool cameBack = state_ == State::Waiting || state_ == State::Away || state_ == State::Lost;
    const bool everShown = state_ == State::Shown || state_ == State::Away || state_ == State::Lost;
    lostTimer_.stop();
    state_ = docked || everShown ? State::Shown : State::Idle;
    if (cameBack && shownHandler_) {
        auto handler = shownHandler_;  // the handler may set another
        handler();
    }
}

void TrayDocking::toAway() {
    state_ = State::Away;
    lostTimer_.start();
}

void TrayDocking::awayTooLong() {
    if (!shownNow_()) toLost();
}

void TrayDocking::toLost() {
    state_ = State::Lost;
    if (!saidTrayGone_) {
        saidTrayGone_ = true;
        std::fprintf(stderr,
                     "%s: the notification area went away; a minimized window is shown minimized "
                     "until one shows the icon again\n",
                     qPrintable(QCoreApplication::applicationName()));
    }
    if (lostHandler_) {
        auto handler = lostHandler_;
        handler();
    }
}

}  // namespace desktop::qt
