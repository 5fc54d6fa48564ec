#include "platform/desktop/qt/StatusNotifierTrayIcon.h"

#include <QApplication>
#include <QDateTime>

#include "platform/desktop/qt/StatusNotifierItem.h"
#include "platform/desktop/qt/TrayHost.h"

namespace desktop::qt {

StatusNotifierTrayIcon::StatusNotifierTrayIcon(TrayHost& host, TrayKey key)
    : QObject(&host), host_(host), key_(key), item_(new StatusNotifierItem(this)) {
    // The item emits each request after the D-Bus call that brought it.
    connect(item_, &StatusNotifierItem::activateRequested, this, &StatusNotifierTrayIcon::activated);
    connect(item_, &StatusNotifierItem::secondaryActivateRequested, this, &StatusNotifierTrayIcon::middleClicked);
    connect(item_, &StatusNotifierItem::contextMenuRequested, this, &StatusNotifierTrayIcon::contextMenu);
    connect(item_, &StatusNotifierItem::menuOpening, this, &StatusNotifierTrayIcon::menuOpening);
    connect(item_, &StatusNotifierItem::menuChosen, this, &StatusNotifierTrayIcon::menuChosen);
    connect(item_, &StatusNotifierItem::registeredChanged, &host_, [host = &host_] { host->checkShown(); });
}

// Taken off by the host, which looked at the icons then, or going with the
// host, whose other icons may be gone already: the host is not asked again.
StatusNotifierTrayIcon::~StatusNotifierTrayIcon() {
    item_->disconnect(&host_);
    delete item_;
}

bool StatusNotifierTrayIcon::registered() const { return item_->registered(); }
bool StatusNotifierTrayIcon::registering() const { return item_->registering(); }

void StatusNotifierTrayIcon::set(const QImage& image, const QString& tip) {
    item_->setIcon(image);
    item_->setToolTip(tip);
}

void StatusNotifierTrayIcon::show(const QImage& image, const QString& tip) {
    set(image, tip);
    if (std::optional<std::vector<MenuEntry>> menu = readMenu()) {
        item_->setMenu(*menu);
        item_->show();
    }
}

void StatusNotifierTrayIcon::hide() { item_->hide(); }

// Two activations within the double-click time are a double click, as an
// XEmbed tray reports it.
void StatusNotifierTrayIcon::activated() {
    if (!host_.find(key_)) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool second = lastActivate_ && now - lastActivate_ <= QApplication::doubleClickInterval();
    lastActivate_ = second ? 0 : now;
    if (second) host_.deliver(key_, {TrayAction::LeftDoubleClick, TrayAction::LeftUp});
    else host_.deliver(key_, {TrayAction::LeftDown, TrayAction::LeftUp});
}

void StatusNotifierTrayIcon::middleClicked() { host_.deliver(key_, {TrayAction::MiddleDown, TrayAction::MiddleUp}); }

// The host asks for the program's own popup menu, at the pointer.
void StatusNotifierTrayIcon::contextMenu() { host_.deliver(key_, {TrayAction::RightDown, TrayAction::RightUp}); }

// The host is about to show the menu: read it again, the program's own way.
void StatusNotifierTrayIcon::menuOpening() {
    if (std::optional<std::vector<MenuEntry>> menu = readMenu()) item_->setMenu(*menu);
}

void StatusNotifierTrayIcon::menuChosen(int index, const QString& text) {
    const TrayHost::Entry* e = host_.find(key_);
    if (!e) return;
    const TraySink sink = e->sink;  // the choice may remove the icon
    // A menu that changed since the host read it picks nothing; the host gets the new one.
    if (!host_.hostMenu().choose(sink, index, text.toStdString())) menuOpening();
}

std::optional<std::vector<MenuEntry>> StatusNotifierTrayIcon::readMenu() {
    const TrayHost::Entry* e = host_.find(key_);
    if (!e || e->sni != this) return std::nullopt;
    const TraySink sink = e->sink;  // the right click may remove the icon
    std::vector<MenuEntry> menu = host_.hostMenu().collect(sink);
    const TrayHost::Entry* still = host_.find(key_);
    if (!still || still->sni != this) return std::nullopt;
    return menu;
}

}  // namespace desktop::qt
