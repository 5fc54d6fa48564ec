/*
 * Answers a host's reads of the item's properties from the owning StatusNotifierItem at the moment
 * of each read, and passes every click to the owner's requestLater, so the program acts on it only
 * after the D-Bus call has returned.
 */
#include "platform/desktop/qt/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/desktop/qt/StatusNotifierItem.h"

namespace desktop::qt::sni {

QString ItemAdaptor::id() const { return QCoreApplication::applicationName(); }
QString ItemAdaptor::title() const { return QGuiApplication::applicationDisplayName(); }
Pixmaps ItemAdaptor::iconPixmap() const { return pixmapsOf(owner_->image()); }
ToolTip ItemAdaptor::toolTip() const { return ToolTip{{}, {}, owner_->toolTip(), {}}; }

QDBusObjectPath ItemAdaptor::menu() const {
    return QDBusObjectPath(owner_->menu().empty() ? QStringLiteral("/NO_DBUSMENU") : StatusNotifierItem::kMenuPath);
}

// The click coordinates the host sends are ignored.
void ItemAdaptor::Activate(int, int) { owner_->requestLater(&StatusNotifierItem::activateRequested); }
void ItemAdaptor::SecondaryActivate(int, int) { owner_->requestLater(&StatusNotifierItem::secondaryActivateRequested); }
void ItemAdaptor::ContextMenu(int, int) { owner_->requestLater(&StatusNotifierItem::contextMenuRequested); }

}  // namespace desktop::qt::sni
