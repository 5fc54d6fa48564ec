#pragma once
// An icon with a status-notifier tray: the item on the session bus, its clicks
// handed to the icon's sink as the desktop's tray actions, and the menu the host
// draws, read and run through the program's own right click (HostMenu).
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/HostMenu.h"
#include "platform/desktop/qt/TrayIconHost.h"

namespace desktop::qt {

class StatusNotifierItem;

class StatusNotifierTrayIcon : public QObject {
public:
    StatusNotifierTrayIcon(QObject* parent, TrayIconHost host, HostMenu& menu);
    ~StatusNotifierTrayIcon() override;

    void set(const QImage& image, const QString& tip);
    // With the program's menu read first: the host reads it as soon as the
    // item is registered.
    void show(const QImage& image, const QString& tip);
    // Off the bus now; the watcher drops the item.
    void hide();

    bool registered() const;
    bool registering() const;

private:
    void activated();
    void middleClicked();
    void contextMenu();
    void menuOpening();
    void menuChosen(int index, const QString& text);
    // The entries of the popup the program opens on a right click now;
    // nothing when the icon went meanwhile.
    std::optional<std::vector<MenuEntry>> readMenu();

    TrayIconHost host_;
    HostMenu& menu_;
    StatusNotifierItem* item_;
    qint64 lastActivate_ = 0;  // a status-notifier host reports no double clicks
};

}  // namespace desktop::qt
