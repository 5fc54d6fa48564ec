#pragma once
// An icon in the X screen's XEmbed tray: a QSystemTrayIcon, its activations
// handed to the tray host as the desktop's tray actions.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

class TrayHost;

class XembedTrayIcon : public QObject {
public:
    XembedTrayIcon(TrayHost& host, TrayKey key);

    void set(const QImage& image, const QString& tip);
    void show(const QImage& image, const QString& tip);
    // Destroys the docked window now; the panel drops the icon.
    void hide() { icon_->hide(); }

    QRect geometry() const { return icon_->geometry(); }
    QString toolTip() const { return icon_->toolTip(); }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    TrayHost& host_;
    TrayKey key_;
    QSystemTrayIcon* icon_;
};

}  // namespace desktop::qt
