#include "platform/desktop/qt/StatusNotifierTrayIcon.h"

#include <QApplication>
#include <QDateTime>

#include "platform/desktop/qt/StatusNotifierItem.h"

namespace desktop::qt {

StatusNotifierTrayIcon::StatusNotifierTrayIcon(QObject* parent, TrayIconHost host, HostMenu& menu)
    : QObject(parent), host_(std::move(host)), menu_(menu), item_(new StatusNotifierItem(this)) {
    // The item emits each request after the D-Bus call that brought it.
    connect(item_, &StatusNotifierItem::activateRequested, this, &StatusNotifierTrayIcon::activated);
    connect(item_, &StatusNotifierItem::secondaryActivateRequested, this, &StatusNotifierTrayIcon::middleClicked);
    connect(item_, &StatusNotifierItem::contextMenuRequested, this, &StatusNotifierTrayIcon::contextMenu);
    connect(item_, &StatusNotifierItem::menuOpening, this, &StatusNotifierTrayIcon::menuOpening);
    connect(item_, &StatusNotifierItem::menuChosen, this, &StatusNotifierTrayIcon::menuChosen);
    connect(item_, &StatusNotifierItem::registeredChanged, this, [this] { host_.changed(); });
}

// Taken off by the host, which looked at the icons then, or going with the
// host, whose other icons may be gone already: the host is not asked again.
StatusNotifierTrayIcon::~StatusNotifierTrayIcon() {
    item_->disconnect(this);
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
    if (!host_.sink()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool second = lastActivate_ && now - lastActivate_ <= QApplication::doubleClickInterval();
    lastActivate_ = second ? 0 : now;
    if (second) host_.deliver({TrayAction::LeftDoubleClick, TrayAction::LeftUp});
    else host_.deliver({TrayAction::LeftDown, TrayAction::LeftUp});
}

void StatusNotifierTrayIcon::middleClicked() { host_.deliver({TrayAction::MiddleDown, TrayAction::MiddleUp}); }

// The host asks for the program's own popup menu, at the pointer.
void StatusNotifierTrayIcon::contextMenu() { host_.deliver({TrayAction::RightDown, TrayAction::RightUp}); }

// The host is about to show the menu: read it again, the program's own way.
void StatusNotifierTrayIcon::menuOpening() {
    if (std::optional<std::vector<MenuEntry>> menu = readMenu()) item_->setMenu(*menu);
}

void StatusNotifierTrayIcon::menuChosen(int index, const QString& text) {
    const TraySink sink = host_.sink();  // the choice may remove the icon
    if (!sink) return;
    // A menu that changed since the host read it picks nothing; the host gets the new one.
    if (!menu_.choose(sink, index, text.toStdString())) menuOpening();
}

std::optional<std::vector<MenuEntry>> StatusNotifierTrayIcon::readMenu() {
    if (!host_.shows(this)) return std::nullopt;
    const TraySink sink = host_.sink();  // the right click may remove the icon
    std::vector<MenuEntry> menu = menu_.collect(sink);
    if (!host_.shows(this)) return std::nullopt;
    return menu;
}

}  // namespace desktop::qt
