#include "platform/desktop/qt/TrayHost.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include "platform/desktop/qt/Ewmh.h"

namespace desktop::qt {

namespace {

QIcon iconFrom(const QImage& image) {
    if (!image.isNull()) return QIcon(QPixmap::fromImage(image));
    // Qt shows no icon at all without a picture; keep an empty square to click.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace

TrayHost::~TrayHost() {
    for (auto& [key, entry] : icons_) delete entry.icon;
    icons_.clear();
}

void TrayHost::add(TrayKey key, const QImage& image, const QString& tip, TraySink sink) {
    auto& entry = icons_[{key.window, key.id}];
    entry.sink = std::move(sink);
    if (!entry.icon) {
        entry.icon = new QSystemTrayIcon(this);
        // Each activation comes in from the icon's own mouse handler; the program
        // answers it outside that handler, where it may delete the icon or run a
        // modal menu.
        connect(entry.icon, &QSystemTrayIcon::activated, this,
                [this, key](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QSystemTrayIcon::Trigger: deliver(key, {TrayAction::LeftDown, TrayAction::LeftUp}); break;
                    case QSystemTrayIcon::DoubleClick:
                        deliver(key, {TrayAction::LeftDoubleClick, TrayAction::LeftUp});
                        break;
                    case QSystemTrayIcon::Context: deliver(key, {TrayAction::RightDown, TrayAction::RightUp}); break;
                    case QSystemTrayIcon::MiddleClick:
                        deliver(key, {TrayAction::MiddleDown, TrayAction::MiddleUp});
                        break;
                    default: break;
                    }
                },
                Qt::QueuedConnection);
    }
    entry.icon->setIcon(iconFrom(image));
    entry.icon->setToolTip(tip);
    dockIcons();
}

void TrayHost::watchFirstExposure(QWidget* window) {
    if (windowExposed_ || !window) return;
    window->installEventFilter(this);  // a new native window brings a new handle to watch
    if (QWindow* h = window->windowHandle()) h->installEventFilter(this);
}

bool TrayHost::eventFilter(QObject* watched, QEvent* event) {
    if (!windowExposed_) {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            windowExposed_ = true;
            dockIcons();
        } else if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
            if (QWindow* h = static_cast<QWidget*>(watched)->windowHandle()) h->installEventFilter(this);
        }
    }
    return QObject::eventFilter(watched, event);
}

// An icon added before the program has a window on the screen waits until its
// first window is drawn (or a quarter second has gone by): the X server and the
// window manager then serve that window's map first, which is what the user
// waits for.
void TrayHost::dockIcons() {
    if (!windowExposed_) {
        if (!dockFallback_) {
            dockFallback_ = new QTimer(this);
            dockFallback_->setSingleShot(true);
            connect(dockFallback_, &QTimer::timeout, this, [this] {
                windowExposed_ = true;
                dockIcons();
            });
            dockFallback_->start(250);
        }
        return;
    }
    if (dockQueued_) return;
    dockQueued_ = true;
    // On the next turn: never inside the caller, which may go on to delete the icon.
    QMetaObject::invokeMethod(this, [this] {
        dockQueued_ = false;
        for (auto& [key, entry] : icons_) {
            if (entry.docked) continue;
            entry.docked = true;
            entry.icon->show();
        }
        ewmh::flushX();
    }, Qt::QueuedConnection);
}

void TrayHost::modify(TrayKey key, const QImage& image, const QString& tip) {
    auto it = icons_.find({key.window, key.id});
    if (it == icons_.end()) return;
    it->second.icon->setIcon(iconFrom(image));
    it->second.icon->setToolTip(tip);
    ewmh::flushX();
}

void TrayHost::remove(TrayKey key) {
    auto it = icons_.find({key.window, key.id});
    if (it == icons_.end()) return;
    QSystemTrayIcon* icon = it->second.icon;
    icons_.erase(it);
    icon->hide();  // destroys the docked window now; the panel drops the icon
    icon->deleteLater();
    ewmh::flushX();
}

void TrayHost::hideAll() {
    for (auto& [key, entry] : icons_) entry.icon->hide();
}

QRect TrayHost::geometry(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    return it == icons_.end() ? QRect() : it->second.icon->geometry();
}

QString TrayHost::toolTip(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    return it == icons_.end() ? QString() : it->second.icon->toolTip();
}

void TrayHost::deliver(TrayKey key, std::initializer_list<TrayAction> actions) {
    for (TrayAction a : actions) {
        auto it = icons_.find({key.window, key.id});
        if (it == icons_.end() || !it->second.sink) return;  // deleted by an earlier action
        TraySink sink = it->second.sink;                     // the sink may replace itself
        sink(a);
    }
}

}  // namespace desktop::qt
