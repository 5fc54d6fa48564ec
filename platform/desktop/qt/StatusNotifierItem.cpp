/*
 * Publishes a tray item and its menu on the session D-Bus. Each of the two adaptors hangs on its
 * own child object, exported at a fixed path under a service name unique to the instance, and a
 * Registration announces that service and relays whether it is registered. The setters keep the
 * state and emit the adaptor's change signal only on a real change. show exports and starts
 * registering, while hide undoes it and also runs at destruction.
 */
#include "platform/desktop/qt/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMetaObject>

#include <algorithm>

#include "platform/desktop/qt/StatusNotifierItemAdaptor.h"
#include "platform/desktop/qt/StatusNotifierMenuAdaptor.h"
#include "platform/desktop/qt/StatusNotifierRegistration.h"
#include "platform/desktop/qt/StatusNotifierTypes.h"

namespace desktop::qt {

const QString StatusNotifierItem::kItemPath = QStringLiteral("/StatusNotifierItem");
const QString StatusNotifierItem::kMenuPath = QStringLiteral("/TrayMenu");

namespace {
// Counted across the process: pid 4242's second item takes org.kde.StatusNotifierItem-4242-2.
int instances = 0;
}  // namespace

bool StatusNotifierItem::watcherPresent() { return sni::Registration::watcherPresent(); }

StatusNotifierItem::StatusNotifierItem(QObject* parent)
    : QObject(parent),
      service_(
          QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances)) {
    sni::registerTypes();
    // Each path is registered on its own object, so it exports only the adaptor attached there.
    itemObject_ = new QObject(this);
    item_ = new sni::ItemAdaptor(itemObject_, this);
    menuObject_ = new QObject(this);
    menu_ = new sni::MenuAdaptor(menuObject_, this);
    registration_ = new sni::Registration(service_, this);
    connect(registration_, &sni::Registration::registeredChanged, this, &StatusNotifierItem::registeredChanged);
}

StatusNotifierItem::~StatusNotifierItem() { hide(); }

bool StatusNotifierItem::registered() const { return registration_->registered(); }
bool StatusNotifierItem::registering() const { return registration_->registering(); }

void StatusNotifierItem::setIcon(const QImage& image) {
    // An equal image emits nothing, so the host does not reload the icon.
    if (image == image_) return;
    image_ = image;
    emit item_->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip) {
    if (tip == tip_) return;
    tip_ = tip;
    emit item_->NewToolTip();
}

void StatusNotifierItem::setMenu(const std::vector<MenuEntry>& entries) {
    auto same = [](const MenuEntry& a, const MenuEntry& b) { return a.text == b.text && a.enabled == b.enabled; };
    // Only text and enabled are compared, in order; an unchanged menu emits nothing.
    if (entries.size() == entries_.size() && std::equal(entries.begin(), entries.end(), entries_.begin(), same)) return;
    const bool hadMenu = !entries_.empty();
    entries_ = entries;
    // Each change raises the revision, sent with the root id 0 so hosts fetch the whole layout
    // again.
    ++revision_;
    emit menu_->LayoutUpdated(revision_, 0);
    // NewMenu only when the menu turns empty or stops being empty.
    if (hadMenu != !entries_.empty()) emit item_->NewMenu();
}

bool StatusNotifierItem::show() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus nothing is registered.
    if (!bus.isConnected()) return false;
    if (!onBus_) {
        // || stops at the first failure, so the menu path is tried only after the item path
        // succeeded; either failure leaves the item path to undo.
        if (!bus.registerObject(kItemPath, itemObject_, QDBusConnection::ExportAdaptors) ||
            !bus.registerObject(kMenuPath, menuObject_, QDBusConnection::ExportAdaptors)) {
            bus.unregisterObject(kItemPath);
            return false;
        }
        if (!bus.registerService(service_)) {
            bus.unregisterObject(kItemPath);
            bus.unregisterObject(kMenuPath);
            return false;
        }
        onBus_ = true;
    }
    // A repeated show skips the exports and only restarts the registration.
    registration_->start();
    return true;
}

void StatusNotifierItem::hide() {
    // Before any show, or a second time, this does nothing; the destructor relies on that.
    if (!onBus_) return;
    onBus_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Releasing the name is what the watcher follows; the reply comes once the
    // bus has announced it.
    bus.unregisterService(service_);
    bus.unregisterObject(kItemPath);
    bus.unregisterObject(kMenuPath);
    registration_->stop();
}

void StatusNotifierItem::requestLater(void (StatusNotifierItem::*request)()) {
    // Queued, so the member runs on a later turn of the event loop rather than inside the caller.
    QMetaObject::invokeMethod(this, request, Qt::QueuedConnection);
}

void StatusNotifierItem::chooseLater(int index, const QString& text) {
    // index and text are captured by value, so they outlive this call until the queued emit runs.
    QMetaObject::invokeMethod(this, [this, index, text] { emit menuChosen(index, text); }, Qt::QueuedConnection);
}

}  // namespace desktop::qt
