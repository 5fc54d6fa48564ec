#include "platform/desktop/qt/XembedTrayIcon.h"

#include <QIcon>
#include <QPixmap>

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

XembedTrayIcon::XembedTrayIcon(QObject* parent, TrayIconHost host)
    : QObject(parent), host_(std::move(host)), icon_(new QSystemTrayIcon(this)) {
    // No context menu on this icon: Qt would pop it up itself on a right click.
    // Each activation comes in from the icon's own mouse handler; the program
    // answers it outside that handler, where it may delete the icon or run a
    // modal menu.
    connect(icon_, &QSystemTrayIcon::activated, this, &XembedTrayIcon::activated, Qt::QueuedConnection);
}

void XembedTrayIcon::set(const QImage& image, const QString& tip) {
    icon_->setIcon(iconFrom(image));
    icon_->setToolTip(tip);
}

void XembedTrayIcon::show(const QImage& image, const QString& tip) {
    set(image, tip);
    icon_->show();
}

void XembedTrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: host_.deliver({TrayAction::LeftDown, TrayAction::LeftUp}); break;
        case QSystemTrayIcon::DoubleClick: host_.deliver({TrayAction::LeftDoubleClick, TrayAction::LeftUp}); break;
        case QSystemTrayIcon::Context: host_.deliver({TrayAction::RightDown, TrayAction::RightUp}); break;
        case QSystemTrayIcon::MiddleClick: host_.deliver({TrayAction::MiddleDown, TrayAction::MiddleUp}); break;
        default: break;
    }
}

}  // namespace desktop::qt
