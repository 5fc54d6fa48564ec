#pragma once
// The notification-area icons, docked once the program's first window is on
// the screen, their clicks reported as the desktop's tray actions. An icon
// goes to a status-notifier tray when one is on the session bus (it draws the
// menu itself, read through the program's own right click), else to the X
// screen's XEmbed tray as a QSystemTrayIcon. With neither, it waits for one.
#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/HostMenu.h"
#include "platform/desktop/qt/TrayDocking.h"
#include "platform/desktop/qt/TrayIconHost.h"
#include "platform/desktop/qt/XembedTrayWatch.h"

class QDBusServiceWatcher;
class QTimer;

namespace desktop::qt {

class StatusNotifierTrayIcon;
class XembedTrayIcon;

class TrayHost : public QObject {
public:
    TrayHost() = default;
    ~TrayHost() override;

    void add(TrayKey key, const QImage& icon, const QString& tip, TraySink sink);
    void modify(TrayKey key, const QImage& icon, const QString& tip);
    void remove(TrayKey key);
    // Every icon off the panel at once, before the program ends.
    void hideAll();

    // Icons wait for this window's first exposure before they dock.
    void watchFirstExposure(QWidget* window);

    // False while an icon waits for a tray; the handler runs when one shows them.
    bool iconsShown() const;
    void onIconsShown(std::function<void()> handler) { docking_.onShown(std::move(handler)); }
    // The handler runs when shown icons have had no tray for kLostAfterMs.
    void onIconsLost(std::function<void()> handler) { docking_.onLost(std::move(handler)); }
    static constexpr int kLostAfterMs = TrayDocking::kLostAfterMs;

    // Answers the popup menu that a status-notifier host asked for.
    HostMenu& hostMenu() { return hostMenu_; }

    // The icon's tooltip (empty when there is no such icon); for tests.
    QString toolTip(TrayKey key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        XembedTrayIcon* xembed = nullptr;     // in an XEmbed tray
        StatusNotifierTrayIcon* sni = nullptr;  // or with a status-notifier tray
        TraySink sink;
        QImage image;
        QString tip;
        bool docked = false;  // shown in the panel, or on its way
    };
    using Key = std::pair<std::int32_t, std::uint32_t>;

    Entry* find(TrayKey key);
    // What an icon for key asks of this host: the start of every click's way into the program.
    TrayIconHost iconHost(TrayKey key);
    void dockIcons();
    void place(TrayKey key, Entry& entry);
    void placeInXembedTray(TrayKey key, Entry& entry);
    void placeInStatusNotifierTray(TrayKey key, Entry& entry);
    void followStatusNotifierTrays();
    static void takeOff(Entry& entry);
    TrayLook lookAtIcons() const;
    void lookForTrays(const TrayLook& look);
    void checkShown();

    std::map<Key, Entry> icons_;
    bool windowExposed_ = false;  // a window has been shown, or icons waited long enough
    bool dockQueued_ = false;
    QTimer* dockFallback_ = nullptr;
    HostMenu hostMenu_;
    QDBusServiceWatcher* watcherWatch_ = nullptr;  // a status-notifier tray that starts later
    QTimer* xembedPoll_ = nullptr;                 // an XEmbed tray that starts later
    // The XEmbed tray showing the icons; its end is looked at once Qt has seen it too.
    XembedTrayWatch xembedWatch_{
        [this] { QMetaObject::invokeMethod(this, [this] { checkShown(); }, Qt::QueuedConnection); }};
    TrayDocking docking_{[this] { return iconsShown(); }};
};

}  // namespace desktop::qt
