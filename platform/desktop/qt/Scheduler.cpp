/*
 * Keeps every running timer in a map from its id to a guarded pointer, so a timer that is already
 * destroyed reads as null and is skipped. start picks the timer kind and hands back a fresh id,
 * and stop looks that id up, removes it, stops the timer and frees it later.
 */
#include "platform/desktop/qt/Scheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

#include "platform/desktop/qt/AlignedSecondTimer.h"

namespace desktop::qt {

TimerId Scheduler::nextId() {
    do {
        // At the type's maximum the id wraps to 1, so 0 is never handed out, and the loop skips
        // any id still held in the map.
        lastId_ = lastId_ == std::numeric_limits<TimerId>::max() ? 1 : lastId_ + 1;
    } while (timers_.count(lastId_));
    return lastId_;
}

TimerId Scheduler::start(int intervalMs, bool precise, std::function<void()> tick) {
    const TimerId id = nextId();
    // For example, precise 2000 ms takes the aligned timer, while precise 1500 ms or coarse 1000
    // ms takes a plain QTimer.
    if (precise && intervalMs > 0 && intervalMs % 1000 == 0) {
        timers_[id] = new AlignedSecondTimer(intervalMs, std::move(tick), this);
        return id;
    }
    auto* t = new QTimer(this);
    t->setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    t->setInterval(std::max(intervalMs, 1));  // zero would spin the event loop
    connect(t, &QTimer::timeout, this, [fn = std::move(tick)] {
        auto keep = fn;  // the tick may stop this very timer
        if (keep) keep();
    });
    timers_[id] = t;
    t->start();
    return id;
}

void Scheduler::stop(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    QPointer<QObject> t = it->second;
    timers_.erase(it);
    if (!t) return;
    if (auto* aligned = dynamic_cast<AlignedSecondTimer*>(t.data())) aligned->stop();
    else if (auto* plain = qobject_cast<QTimer*>(t.data())) plain->stop();
    // deleteLater rather than delete, since stop may run inside this same timer's tick.
    t->deleteLater();
}

}  // namespace desktop::qt
