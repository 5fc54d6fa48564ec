#pragma once
// An icon in the X screen's XEmbed tray: a QSystemTrayIcon, its activations
// handed to the icon's sink as the desktop's tray actions.
#include <QImage>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/qt/TrayIconHost.h"

namespace desktop::qt {

class XembedTrayIcon : public QObject {
public:
    XembedTrayIcon(QObject* parent, TrayIconHost host);

    void set(const QImage& image, const QString& tip);
    void show(const QImage& image, const QString& tip);
    // Destroys the docked window now; the panel drops the icon.
    void hide() { icon_->hide(); }

    QString toolTip() const { return icon_->toolTip(); }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    TrayIconHost host_;
    QSystemTrayIcon* icon_;
};

}  // namespace desktop::qt
