#pragma once
// The notification-area icons: one QSystemTrayIcon per key, docked once the
// program's first window is on the screen, their clicks reported as the
// desktop's tray actions.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <map>

#include "platform/desktop/Desktop.h"

class QSystemTrayIcon;
class QTimer;

namespace desktop::qt {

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

    // The icon's place on the screen as the panel shows it (empty when not
    // docked), and its tooltip (empty when there is no such icon); for tests.
    QRect geometry(TrayKey key) const;
    QString toolTip(TrayKey key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QSystemTrayIcon* icon = nullptr;
        TraySink sink;
        bool docked = false;  // shown in the panel, or on its way
    };
    using Key = std::pair<std::int32_t, std::uint32_t>;

    void deliver(TrayKey key, std::initializer_list<TrayAction> actions);
    void dockIcons();

    std::map<Key, Entry> icons_;
    bool windowExposed_ = false;  // a window has been drawn, or icons waited long enough
    bool dockQueued_ = false;
    QTimer* dockFallback_ = nullptr;
};

}  // namespace desktop::qt
