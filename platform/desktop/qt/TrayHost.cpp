#include "platform/desktop/qt/TrayHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/StatusNotifierItem.h"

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
    for (auto& [key, entry] : icons_) {
        delete entry.icon;
        delete entry.item;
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
    if (entry.icon) {
        entry.icon->setIcon(iconFrom(image));
        entry.icon->setToolTip(tip);
    }
    if (entry.item) {
        entry.item->setIcon(image);
        entry.item->setToolTip(tip);
    }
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
            place(TrayKey{key.first, key.second}, entry);
        }
        ewmh::flushX();
        checkShown();
    }, Qt::QueuedConnection);
}

void TrayHost::place(TrayKey key, Entry& entry) {
    if (!watcherWatch_ && QDBusConnection::sessionBus().isConnected()) {
        watcherWatch_ = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                QDBusConnection::sessionBus(),
                                                QDBusServiceWatcher::WatchForRegistration, this);
        // A status-notifier tray that starts later takes the icons, as it would
        // have at the start: GNOME's AppIndicator extension also brings an
        // XEmbed tray, which may come up before its watcher or after it.
        connect(watcherWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            for (auto& [k, e] : icons_)
                if (e.docked && !e.item) placeInStatusNotifierTray(TrayKey{k.first, k.second}, e);
            checkShown();
        });
    }
    if (StatusNotifierItem::watcherPresent()) placeInStatusNotifierTray(key, entry);
    else placeInXembedTray(key, entry);
}

void TrayHost::placeInXembedTray(TrayKey key, Entry& entry) {
    if (!entry.icon) {
        // No context menu on this icon: Qt would pop it up itself on a right click.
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
    entry.icon->setIcon(iconFrom(entry.image));
    entry.icon->setToolTip(entry.tip);
    entry.icon->show();
}

void TrayHost::placeInStatusNotifierTray(TrayKey key, Entry& entry) {
    if (entry.icon) {
        entry.icon->hide();
        entry.icon->deleteLater();
        entry.icon = nullptr;
    }
    if (!entry.item) {
        StatusNotifierItem::Handlers h;
        h.activate = [this, key] { activated(key); };
        h.secondaryActivate = [this, key] { deliver(key, {TrayAction::MiddleDown, TrayAction::MiddleUp}); };
        h.contextMenu = [this, key] { deliver(key, {TrayAction::RightDown, TrayAction::RightUp}); };
        h.menuOpening = [this, key] { refreshHostMenu(key); };
        h.menuChosen = [this, key](int index, const QString& text) { chooseInHostMenu(key, index, text); };
        entry.item = new StatusNotifierItem(std::move(h), this);
        connect(entry.item, &StatusNotifierItem::registeredChanged, this, [this] { checkShown(); });
    }
    entry.item->setIcon(entry.image);
    entry.item->setToolTip(entry.tip);
    // The host reads the menu as soon as the item is registered.
    const TraySink sink = entry.sink;
    const std::vector<MenuEntry> menu = hostMenu_.collect(sink);
    if (Entry* still = find(key); still && still->item) {
        still->item->setMenu(menu);
        still->item->show();
    }
}

// Two activations within the double-click time are a double click, as an
// XEmbed tray reports it.
void TrayHost::activated(TrayKey key) {
    Entry* e = find(key);
    if (!e) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool second = e->lastActivate && now - e->lastActivate <= QApplication::doubleClickInterval();
    e->lastActivate = second ? 0 : now;
    if (second) deliver(key, {TrayAction::LeftDoubleClick, TrayAction::LeftUp});
    else deliver(key, {TrayAction::LeftDown, TrayAction::LeftUp});
}

// The host is about to show the menu: read it again, the program's own way.
void TrayHost::refreshHostMenu(TrayKey key) {
    Entry* e = find(key);
    if (!e || !e->item) return;
    const TraySink sink = e->sink;
    const std::vector<MenuEntry> menu = hostMenu_.collect(sink);
    if (Entry* still = find(key); still && still->item) still->item->setMenu(menu);
}

void TrayHost::chooseInHostMenu(TrayKey key, int index, const QString& text) {
    Entry* e = find(key);
    if (!e) return;
    const TraySink sink = e->sink;
    // A menu that changed since the host read it picks nothing; the host gets the new one.
    if (!hostMenu_.choose(sink, index, text.toStdString())) refreshHostMenu(key);
}

void TrayHost::takeOff(Entry& entry) {
    if (entry.icon) {
        entry.icon->hide();  // destroys the docked window now; the panel drops the icon
        entry.icon->deleteLater();
        entry.icon = nullptr;
    }
    if (entry.item) {
        entry.item->hide();  // off the bus now; the watcher drops the item
        entry.item->deleteLater();
        entry.item = nullptr;
    }
}

void TrayHost::modify(TrayKey key, const QImage& image, const QString& tip) {
    Entry* e = find(key);
    if (!e) return;
    e->image = image;
    e->tip = tip;
    if (e->icon) {
        e->icon->setIcon(iconFrom(image));
        e->icon->setToolTip(tip);
    }
    if (e->item) {
        e->item->setIcon(image);
        e->item->setToolTip(tip);
    }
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
        if (entry.icon) entry.icon->hide();
        if (entry.item) entry.item->hide();
    }
}

bool TrayHost::iconsShown() const {
    for (const auto& [key, e] : icons_) {
        if (!e.docked) continue;  // no verdict before the first try
        if (e.item ? !e.item->registered() : !QSystemTrayIcon::isSystemTrayAvailable()) return false;
    }
    return true;
}

// Says once that no tray shows the icons, and tells the program when one
// shows them, or when the one that did has stayed away for kLostAfterMs. While
// no tray shows them, an XEmbed tray is looked for once a second (a
// status-notifier one announces itself on the bus); one that shows them is
// watched for its end, with no timer.
void TrayHost::checkShown() {
    bool docked = false, xembed = false;
    bool registering = false;  // a status-notifier item on its way to the watcher
    for (const auto& [key, e] : icons_) {
        docked |= e.docked;
        xembed |= e.docked && !e.item;
        registering |= e.docked && e.item && e.item->registering();
    }
    const bool shown = iconsShown();
    const bool waiting = !shown && !registering;
    if (waiting && !everShown_ && !saidNoTray_) {
        saidNoTray_ = true;
        std::fprintf(stderr,
                     "%s: no notification area found; a minimized window stays minimized until one shows "
                     "the icon\n",
                     qPrintable(QCoreApplication::applicationName()));
    }
    if (waiting && everShown_ && !lostTimer_) {
        lostTimer_ = new QTimer(this);
        lostTimer_->setSingleShot(true);
        connect(lostTimer_, &QTimer::timeout, this, [this] {
            if (iconsShown()) return;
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
        });
    }
    if (lostTimer_) {
        if (!waiting) lostTimer_->stop();
        else if (shown_ && !lostTimer_->isActive()) lostTimer_->start(kLostAfterMs);
    }
    if (!xembedPoll_) {
        xembedPoll_ = new QTimer(this);
        xembedPoll_->setInterval(1000);
        connect(xembedPoll_, &QTimer::timeout, this, [this] { checkShown(); });
    }
    if (waiting || (xembed && !xembedWatch_.follow())) {
        if (!xembedPoll_->isActive()) xembedPoll_->start();
    } else {
        xembedPoll_->stop();
    }
    if (docked && shown) everShown_ = true;
    const bool cameBack = shown && !shown_;
    if (!registering) shown_ = shown;
    if (cameBack && shownHandler_) {
        auto handler = shownHandler_;
        handler();
    }
}

QRect TrayHost::geometry(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    return it == icons_.end() || !it->second.icon ? QRect() : it->second.icon->geometry();
}

QString TrayHost::toolTip(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    if (it == icons_.end()) return QString();
    return it->second.icon ? it->second.icon->toolTip() : it->second.tip;
}

QString TrayHost::serviceName(TrayKey key) const {
    auto it = icons_.find({key.window, key.id});
    return it == icons_.end() || !it->second.item ? QString() : it->second.item->serviceName();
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
