#include "platform/desktop/qt/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace desktop::qt {

namespace {

constexpr int kFallbackMs = 250;

}  // namespace

void FirstFrame::watch(QWidget* window) {
    if (drawn_ || !window) return;
    window->installEventFilter(this);  // a new native window brings a new handle to watch
    if (QWindow* h = window->windowHandle()) h->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!drawn_) {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
            Drawn();
        else if (event->type() == QEvent::WinIdChange && watched->isWidgetType())
            if (QWindow* h = static_cast<QWidget*>(watched)->windowHandle()) h->installEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrame::afterDrawn(std::function<void()> task) {
    if (!task) return;
    if (drawn_) {
        QTimer::singleShot(0, this, std::move(task));
        return;
    }
    waiting_.push_back(std::move(task));
    if (fallback_) return;
    fallback_ = new QTimer(this);
    fallback_->setSingleShot(true);
    connect(fallback_, &QTimer::timeout, this, [this] { Drawn(); });
    // Counted from the event loop's first turn: by then the first window has
    // been asked for, however long the program took to get there.
    QTimer::singleShot(0, this, [this] {
        if (!drawn_) fallback_->start(kFallbackMs);
    });
}

// Seen inside the exposure, before Qt paints: the tasks go on the next turn,
// after the frame.
void FirstFrame::Drawn() {
    if (drawn_) return;
    drawn_ = true;
    if (fallback_) fallback_->stop();
    for (auto& task : waiting_) QTimer::singleShot(0, this, std::move(task));
    waiting_.clear();
}

}  // namespace desktop::qt
