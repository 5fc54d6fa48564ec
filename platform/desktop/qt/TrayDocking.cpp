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
    // The watcher's answer decides; the lost timer runs on meanwhile, so that
    // a refusal still ends in Lost, and no later than it would have.
    registering_ = look.registering;
    if (look.registering) return;
    if (look.shown) toShown(look.docked);
    else if (state_ == State::Idle) toWaiting();
    else if (state_ == State::Shown) toAway();
    else if (state_ == State::Away) stillAway();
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
    lostDue_ = false;
    state_ = docked || everShown ? State::Shown : State::Idle;
    if (cameBack && shownHandler_) {
        auto handler = shownHandler_;  // the handler may set another
        handler();
    }
}

void TrayDocking::toAway() {
    state_ = State::Away;
    lostDue_ = false;
    lostTimer_.start();
}

// Away always ends in Shown or Lost: a timer that ended while a watcher
// decided, or while a tray was briefly back, settles at the next look.
void TrayDocking::stillAway() {
    if (lostDue_) toLost();
    else if (!lostTimer_.isActive()) lostTimer_.start();
}

void TrayDocking::awayTooLong() {
    if (registering_) lostDue_ = true;
    else if (!shownNow_()) toLost();
}

void TrayDocking::toLost() {
    state_ = State::Lost;
    lostDue_ = false;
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
