#pragma once
// An item's registration with the StatusNotifierWatcher: asked for once the
// item is on the bus, again whenever the watcher comes back, and again, each
// time a little later, when the watcher refuses the item or drops it while it
// is still on the bus.
#include <QObject>
#include <QString>

class QDBusServiceWatcher;
class QTimer;

namespace desktop::qt::sni {

class Registration : public QObject {
    Q_OBJECT
public:
    // `service`: the item's name on the session bus.
    Registration(QString service, QObject* parent);

    // True when a StatusNotifierWatcher is on the session bus.
    static bool watcherPresent();

    // Asks the watcher now and follows it from then on; again when already started.
    void start();
    // Follows it no more; the item counts as not registered.
    void stop();

    bool registered() const { return registered_; }
    // Asked, its answer awaited.
    bool registering() const { return registering_; }

signals:
    // Also when the watcher has answered without a change.
    void registeredChanged(bool registered);

private slots:
    void watcherDropped(const QString& item);

private:
    void watcherChanged(const QString& newOwner);
    void registerWithWatcher();
    void answered(bool refused);
    void registerAgainLater();
    void setRegistered(bool registered);

    QString service_;
    bool started_ = false;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool registered_ = false;
    bool registering_ = false;
    QTimer* retry_ = nullptr;
    int retries_ = 0;  // since the watcher came up
};

}  // namespace desktop::qt::sni
