#pragma once
// One notification-area icon as a StatusNotifierItem on the session bus, with
// its menu exported as a com.canonical.dbusmenu menu, for the trays that speak
// that protocol (xfce4-panel on a bus, waybar, KDE Plasma, GNOME's AppIndicator
// extension). Every request of the host reaches the program on a later turn of
// the event loop, never inside the D-Bus call.
#include <QImage>
#include <QObject>
#include <QString>

#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

namespace sni {
class ItemAdaptor;
class MenuAdaptor;
class Registration;
}  // namespace sni

class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static const QString kItemPath;
    static const QString kMenuPath;

    // True when a StatusNotifierWatcher is on the session bus.
    static bool watcherPresent();

    explicit StatusNotifierItem(QObject* parent = nullptr);
    ~StatusNotifierItem() override;  // leaves the bus: the watcher drops the item

    void setIcon(const QImage& image);
    void setToolTip(const QString& tip);
    // The menu the host shows; none exported when empty (the host then asks
    // for ContextMenu).
    void setMenu(const std::vector<MenuEntry>& entries);

    const QImage& image() const { return image_; }
    const QString& toolTip() const { return tip_; }
    const std::vector<MenuEntry>& menu() const { return entries_; }
    unsigned menuRevision() const { return revision_; }

    // Puts the item on the bus and registers it with the watcher, again
    // whenever the watcher comes back. False when the bus refused it.
    bool show();
    // Takes it off the bus now.
    void hide();

    // The watcher has taken the item; registering: its answer is awaited.
    bool registered() const;
    bool registering() const;

    // For the interfaces: a request of the host, emitted once the D-Bus call
    // that brought it has returned (the program may open a modal menu or end).
    void requestLater(void (StatusNotifierItem::*request)());
    void chooseLater(int index, const QString& text);

signals:
    // Also when the watcher has answered without a change.
    void registeredChanged(bool registered);

    // The host's requests.
    void activateRequested();           // primary (left) click
    void secondaryActivateRequested();  // middle click
    void contextMenuRequested();        // the host wants us to pop the menu
    void menuOpening();                 // the host is about to show the exported menu
    void menuChosen(int index, const QString& text);

private:
    QString service_;
    QObject* itemObject_ = nullptr;
    QObject* menuObject_ = nullptr;
    sni::ItemAdaptor* item_ = nullptr;
    sni::MenuAdaptor* menu_ = nullptr;
    sni::Registration* registration_ = nullptr;
    bool onBus_ = false;

    QImage image_;
    QString tip_;
    std::vector<MenuEntry> entries_;
    unsigned revision_ = 1;
};

}  // namespace desktop::qt
