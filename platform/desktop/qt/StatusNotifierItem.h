#pragma once
// One notification-area icon as a StatusNotifierItem on the session bus, with
// its menu exported as a com.canonical.dbusmenu menu, for the trays that speak
// that protocol (xfce4-panel on a bus, waybar, KDE Plasma, GNOME's AppIndicator
// extension). Every request of the host reaches the program on a later turn of
// the event loop, never inside the D-Bus call.
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "platform/desktop/Desktop.h"

class QDBusServiceWatcher;
class QTimer;

namespace desktop {

namespace sni {
class ItemAdaptor;
class MenuAdaptor;
}

class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> activate;            // primary (left) click
        std::function<void()> secondaryActivate;   // middle click
        std::function<void()> contextMenu;         // the host wants us to pop the menu
        std::function<void()> menuOpening;         // the host is about to show the exported menu
        std::function<void(int index, const QString& text)> menuChosen;
    };

    // True when a StatusNotifierWatcher is on the session bus.
    static bool watcherPresent();

    explicit StatusNotifierItem(Handlers handlers, QObject* parent = nullptr);
    ~StatusNotifierItem() override;  // leaves the bus: the watcher drops the item

    void setIcon(const QImage& image);
    void setToolTip(const QString& tip);
    // The menu the host shows; none exported when empty (the host then asks
    // for ContextMenu).
    void setMenu(const std::vector<MenuEntry>& entries);

    // Puts the item on the bus and registers it with the watcher, again
    // whenever the watcher comes back. False when the bus refused it.
    bool show();
    // Takes it off the bus now.
    void hide();

    // The watcher has taken the item; registering: its answer is awaited.
    bool registered() const { return registered_; }
    bool registering() const { return registering_; }
    QString serviceName() const { return service_; }

signals:
    // Also when the watcher has answered without a change.
    void registeredChanged(bool registered);

private slots:
    void watcherDropped(const QString& item);

private:
    friend class sni::ItemAdaptor;
    friend class sni::MenuAdaptor;
    void registerWithWatcher();
    // A watcher that refused the item, or dropped it while it is still on the
    // bus, is asked again, each time a little later.
    void registerAgainLater();
    void setRegistered(bool registered);

    Handlers handlers_;
    QString service_;
    QObject* itemObject_ = nullptr;
    QObject* menuObject_ = nullptr;
    sni::ItemAdaptor* item_ = nullptr;
    sni::MenuAdaptor* menu_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool onBus_ = false;
    bool registered_ = false;
    bool registering_ = false;
    QTimer* retry_ = nullptr;
    int retries_ = 0;  // since the watcher came up

    QImage image_;
    QString tip_;
    std::vector<MenuEntry> entries_;
    unsigned revision_ = 1;
};

}  // namespace desktop
