#include "platform/desktop/qt/AlignedSecondTimer.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace desktop::qt {

AlignedSecondTimer::AlignedSecondTimer(int intervalMs, std::function<void()> tick, QObject* parent)
    : QObject(parent), intervalMs_(intervalMs), tick_(std::move(tick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
    arm(QDateTime::currentMSecsSinceEpoch());
}

void AlignedSecondTimer::stop() {
    stopped_ = true;
    timer_.stop();
}

qint64 MsToNextTick(qint64 fromMs, qint64 nowMs, int intervalMs) {
    // The clock set back during the tick: counted from now, not an hour on.
    fromMs = std::min(fromMs, nowMs);
    qint64 target = (fromMs + intervalMs) / 1000 * 1000 + 500;
    while (target <= nowMs) target += 1000;
    return target - nowMs;
}

void AlignedSecondTimer::arm(qint64 fromMs) {
    timer_.start(static_cast<int>(MsToNextTick(fromMs, QDateTime::currentMSecsSinceEpoch(), intervalMs_)));
}

void AlignedSecondTimer::fire() {
    const qint64 due = QDateTime::currentMSecsSinceEpoch();
    // The tick may stop this very timer, and have it deleted later.
    const QPointer<AlignedSecondTimer> self(this);
    auto tick = tick_;
    if (tick) tick();
    if (self && !stopped_) arm(due);
}

}  // namespace desktop::qt
