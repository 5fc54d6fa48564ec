#pragma once
// The desktop's timers: each runs its callback every interval until stopped.
// A precise timer of whole seconds is aligned to the clock's seconds.
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

class Scheduler : public QObject {
public:
    TimerId start(int intervalMs, bool precise, std::function<void()> tick);
    // Stopping an unknown or stopped timer does nothing.
    void stop(TimerId id);

private:
    TimerId nextId();

    std::map<TimerId, QPointer<QObject>> timers_;
    TimerId lastId_ = 0;
};

}  // namespace desktop::qt
