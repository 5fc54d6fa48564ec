#pragma once
// A timer of whole seconds that ticks in the middle of a second of the clock:
// a tick a little late or early then still sees each second once.
#include <QObject>
#include <QTimer>

#include <functional>

namespace desktop::qt {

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
