#include "platform/desktop/qt/AlignedSecondTimer.h"

#include <QDateTime>
#include <QPointer>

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

void AlignedSecondTimer::arm(qint64 fromMs) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 target = (fromMs + intervalMs_) / 1000 * 1000 + 500;
    while (target <= now) target += 1000;
    timer_.start(static_cast<int>(target - now));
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
