#include "platform/desktop/qt/StatusNotifierRegistration.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>

namespace desktop::qt::sni {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
}  // namespace

Registration::Registration(QString service, QObject* parent) : QObject(parent), service_(std::move(service)) {}

bool Registration::watcherPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kWatcher).value();
}

void Registration::start() {
    if (!started_) {
        started_ = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A watcher that starts again (the panel restarted) knows nothing of us.
        watcher_ = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) { watcherChanged(newOwner); });
        bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierItemUnregistered"), this,
                    SLOT(watcherDropped(QString)));
    }
    registerWithWatcher();
}

void Registration::stop() {
    if (!started_) return;
    started_ = false;
    delete watcher_;
    watcher_ = nullptr;
    registering_ = false;
    if (retry_) retry_->stop();
    setRegistered(false);
}

void Registration::watcherChanged(const QString& newOwner) {
    registering_ = false;
    retries_ = 0;
    if (retry_) retry_->stop();
    setRegistered(false);
    if (!newOwner.isEmpty()) registerWithWatcher();
}

void Registration::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    registering_ = true;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* p) {
        p->deleteLater();
        if (started_) answered(p->isError());
    });
}

void Registration::answered(bool refused) {
    registering_ = false;
    const bool was = registered_;
    setRegistered(!refused);
    if (was == registered_) emit registeredChanged(registered_);
    // GNOME's AppIndicator extension refuses an item whose first reading of
    // its properties went wrong on its side; a second try is read anew.
    if (refused && watcherPresent()) registerAgainLater();
}

// GNOME's AppIndicator extension (46) may also take the item and drop it a few
// seconds later, when its own first reading of the item's properties fails
// ("Argument two may not be null"): the item is still ours and still on the
// bus, so it is registered again.
void Registration::watcherDropped(const QString& item) {
    if (!started_ || registering_) return;
    const QString unique = QDBusConnection::sessionBus().baseService();
    const bool ours = item == service_ || item.startsWith(service_ + QLatin1Char('/')) ||
                      (!unique.isEmpty() && (item == unique || item.startsWith(unique + QLatin1Char('/')) ||
                                             item.startsWith(unique + QLatin1Char('@'))));
    if (!ours) return;
    setRegistered(false);
    registerAgainLater();
}

void Registration::registerAgainLater() {
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, [this] {
            if (started_ && !registered_ && !registering_) registerWithWatcher();
        });
    }
    if (retry_->isActive()) return;
    // 1 s, 2 s, 4 s... at most 30 s apart, for a watcher that keeps refusing.
    retry_->start(std::min(1000 << std::min(retries_, 5), 30000));
    ++retries_;
}

void Registration::setRegistered(bool registered) {
    if (registered == registered_) return;
    registered_ = registered;
    emit registeredChanged(registered);
}

}  // namespace desktop::qt::sni
