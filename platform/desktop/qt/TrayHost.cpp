#include "platform/desktop/qt/TrayHost.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QWindow>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/StatusNotifierItem.h"
#include "platform/desktop/qt/StatusNotifierTrayIcon.h"
#include "platform/desktop/qt/XembedTrayIcon.h"

namespace desktop::qt {

TrayHost::~TrayHost() {
    for (auto& [key, entry] : icons_) {
        delete entry.xembed;
        delete entry.sni;
    }
    icons_.clear();
}

TrayHost::Entry* TrayHost::find(TrayKey key) {
    auto it = icons_.find({key.window, key.id});
    return it == icons_.end() ? nullptr : &it->second;
}

void TrayHost::add(TrayKey key, const QImage& image, const QString& tip, TraySink sink) {
    auto& entry = icons_[{key.window, key.id}];
    entry.sink = std::move(sink);
    entry.image = image;
    entry.tip = tip;
    if (entry.xembed) entry.xembed->set(image, tip);
    if (entry.sni) entry.sni->set(image, tip);
    dockIcons();
}

void TrayHost::watchFirstExposure(QWidget* window) {
    if (windowExposed_ || !window) return;
    window->installEventFilter(this);  // a new native window brings a new handle to watch
    if (QWindow* h = window->windowHandle()) h->installEventFilter(this);
}

bool TrayHost::eventFilter(QObject* watched, QEvent* event) {
    if (!windowExposed_) {
        const bool shown = event->type() == QEvent::Show && watched->isWidgetType();
        if (shown || (event->type() == QEvent::Expose && watched->isWindowType() &&
                      static_cast<QWindow*>(watched)->isExposed())) {
            windowExposed_ = true;
            dockIcons();
        } else if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
            if (QWindow* h = static_cast<QWidget*>(watched)->windowHandle()) h->installEventFilter(this);
        }
    }
    return QObject::eventFilter(watched, event);
}

// An icon added before the program has a window on the screen waits until its
// first window is asked for (or a quarter second has gone by): the icon's
// requests then follow that window's map, which the X server and the window
// manager serve first, and the panel docks the icon while the window manager
// maps the window, as for any program that shows its window, then its icon.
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
    QMetaObject::invokeMethod(
        this,
        [this] {
            dockQueued_ = false;
            for (auto& [key, entry] : icons_) {
                if (entry.docked) continue;
                entry.docked = true;
                place(TrayKey{key.first, key.second}, entry);
            }
            ewmh::flushX();
            checkShown();
        },
        Qt::QueuedConnection);
}

void TrayHost::place(TrayKey key, Entry& entry) {
    if (!watcherWatch_ && QDBusConnection::sessionBus().isConnected()) followStatusNotifierTrays();
    if (StatusNotifierItem::watcherPresent()) placeInStatusNotifierTray(key, entry);
    else placeInXembedTray(key, entry);
}

// A status-notifier tray that starts later takes the icons, as it would have
// at the start: GNOME's AppIndicator extension also brings an XEmbed tray,
// which may come up before its watcher or after it.
void TrayHost::followStatusNotifierTrays() {
    watcherWatch_ = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                            QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration,
                                            this);
    connect(watcherWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        for (auto& [k, e] : icons_)
            if (e.docked && !e.sni) placeInStatusNotifierTray(TrayKey{k.first, k.second}, e);
        checkShown();
    });
}

void TrayHost::placeInXembedTray(TrayKey key, Entry& entry) {
    if (!entry.xembed) entry.xembed = new XembedTrayIcon(this, iconHost(key));
    entry.xembed->show(entry.image, entry.tip);
}

void TrayHost::placeInStatusNotifierTray(TrayKey key, Entry& entry) {
    if (entry.xembed) {
        entry.xembed->hide();
        entry.xembed->deleteLater();
        entry.xembed = nullptr;
    }
    if (!entry.sni) entry.sni = new StatusNotifierTrayIcon(this, iconHost(key), hostMenu_);
    // Reads the program's menu through its right click, which may remove the entry.
    entry.sni->show(entry.image, entry.tip);
}

void TrayHost::takeOff(Entry& entry) {
    if (entry.xembed) {
        entry.xembed->hide();
        entry.xembed->deleteLater();
        entry.xembed = nullptr;
    }
    if (entry.sni) {
        entry.sni->hide();
        entry.sni->deleteLater();
        entry.sni = nullptr;
    }
}

void TrayHost::modify(TrayKey key, const QImage& image, const QString& tip) {
    Entry* e = find(key);
    if (!e) return;
    e->image = image;
    e->tip = tip;
    if (e->xembed) e->xembed->set(image, tip);
    if (e->sni) e->sni->set(image, tip);
    ewmh::flushX();
}

void TrayHost::remove(TrayKey key) {
    auto it = icons_.find({key.window, key.id});
    if (it == icons_.end()) return;
    Entry entry = it->second;
    icons_.erase(it);
    takeOff(entry);
    ewmh::flushX();
    checkShown();
}

void TrayHost::hideAll() {
    for (auto& [key, entry] : icons_) {
        if (entry.xembed) entry.xembed->hide();
        if (entry.sni) entry.sni->hide();
    }
}

bool TrayHost::iconsShown() const {
    for (const auto& [key, e] : icons_) {
        if (!e.docked) continue;  // no verdict before the first try
        if (e.sni ? !e.sni->registered() : !QSystemTrayIcon::isSystemTrayAvailable()) return false;
    }
    return true;
}

TrayLook TrayHost::lookAtIcons() const {
    TrayLook look;
    for (const auto& [key, e] : icons_) {
        look.docked |= e.docked;
        look.xembed |= e.docked && !e.sni;
        look.registering |= e.docked && e.sni && e.sni->registering();
    }
    look.shown = iconsShown();
    return look;
}

// While no tray shows the icons, an XEmbed tray is looked for once a second (a
// status-notifier one announces itself on the bus); one that shows them is
// watched for its end, with no timer.
void TrayHost::lookForTrays(const TrayLook& look) {
    if (!xembedPoll_) {
        xembedPoll_ = new QTimer(this);
        xembedPoll_->setInterval(1000);
        connect(xembedPoll_, &QTimer::timeout, this, [this] { checkShown(); });
    }
    const bool waiting = !look.shown && !look.registering;
    if (waiting || (look.xembed && !xembedWatch_.follow())) {
        if (!xembedPoll_->isActive()) xembedPoll_->start();
    } else {
        xembedPoll_->stop();
    }
}

void TrayHost::checkShown() {
    const TrayLook look = lookAtIcons();
    lookForTrays(look);
    docking_.follow(look);
}

QString TrayHost::toolTip(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    if (it == icons_.end()) return QString();
    return it->second.xembed ? it->second.xembed->toolTip() : it->second.tip;
}

TrayIconHost TrayHost::iconHost(TrayKey key) {
    const Key k{key.window, key.id};
    TrayIconHost host;
    host.sink = [this, k] {
        auto it = icons_.find(k);
        return it == icons_.end() ? TraySink() : it->second.sink;
    };
    host.shows = [this, k](const QObject* icon) {
        auto it = icons_.find(k);
        return it != icons_.end() && (it->second.sni == icon || it->second.xembed == icon);
    };
    host.changed = [this] { checkShown(); };
    return host;
}

}  // namespace desktop::qt
