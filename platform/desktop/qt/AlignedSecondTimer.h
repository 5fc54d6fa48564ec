#pragma once
// A timer of whole seconds that ticks in the middle of a second of the clock:
// a tick a little late or early then still sees each second once.
#include <QObject>
#include <QTimer>

#include <functional>

namespace desktop::qt {

// From a tick at wall-clock `fromMs`, the wait to the next one as read at
// `nowMs`: to the half second nearest to one interval on, or the first one
// still ahead. Taken afresh at each tick, so that a wall clock running fast or
// slow against the timer's own clock never adds up to a second seen twice or
// not at all.
qint64 MsToNextTick(qint64 fromMs, qint64 nowMs, int intervalMs);

class AlignedSecondTimer : public QObject {
public:
    // intervalMs: a positive multiple of 1,000.
    AlignedSecondTimer(int intervalMs, std::function<void()> tick, QObject* parent);

    void stop();

private:
    // The next tick: the half second nearest to one interval after `fromMs`.
    void arm(qint64 fromMs);
    void fire();

    QTimer timer_;
    int intervalMs_;
    std::function<void()> tick_;
    bool stopped_ = false;
};

}  // namespace desktop::qt
