#include "platform/desktop/qt/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>

namespace desktop::sni {

// ---- the wire types ------------------------------------------------------------

// An image as (width, height, ARGB32 bytes in network order).
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using Pixmaps = QList<Pixmap>;

// (icon name, icon images, title, text).
struct ToolTip {
    QString iconName;
    Pixmaps images;
    QString title;
    QString text;
};

// A menu node: (id, properties, children as variants of nodes).
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// (id, properties) of one entry.
struct MenuProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuPropertiesList = QList<MenuProperties>;

// (id, names of the properties that went away).
struct MenuRemovedProperties {
    int id = 0;
    QStringList names;
};
using MenuRemovedPropertiesList = QList<MenuRemovedProperties>;

// (id, event, data, timestamp), as EventGroup sends them.
struct MenuEvent {
    int id = 0;
    QString event;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

}  // namespace desktop::sni

Q_DECLARE_METATYPE(desktop::sni::Pixmap)
Q_DECLARE_METATYPE(desktop::sni::ToolTip)
Q_DECLARE_METATYPE(desktop::sni::MenuNode)
Q_DECLARE_METATYPE(desktop::sni::MenuProperties)
Q_DECLARE_METATYPE(desktop::sni::MenuRemovedProperties)
Q_DECLARE_METATYPE(desktop::sni::MenuEvent)

namespace desktop::sni {

QDBusArgument& operator<<(QDBusArgument& a, const Pixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.bytes;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Pixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.bytes;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const ToolTip& t) {
    a.beginStructure();
    a << t.iconName << t.images << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ToolTip& t) {
    a.beginStructure();
    a >> t.iconName >> t.images >> t.title >> t.text;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const MenuNode& n) {
    a.beginStructure();
    a << n.id << n.properties;
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuNode& child : n.children) a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuNode& n) {
    a.beginStructure();
    a >> n.id >> n.properties;
    a.beginArray();
    n.children.clear();
    while (!a.atEnd()) {
        QDBusVariant v;
        a >> v;
        n.children.push_back(qdbus_cast<MenuNode>(v.variant()));
    }
    a.endArray();
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const MenuProperties& p) {
    a.beginStructure();
    a << p.id << p.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuProperties& p) {
    a.beginStructure();
    a >> p.id >> p.properties;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const MenuRemovedProperties& p) {
    a.beginStructure();
    a << p.id << p.names;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuRemovedProperties& p) {
    a.beginStructure();
    a >> p.id >> p.names;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const MenuEvent& e) {
    a.beginStructure();
    a << e.id << e.event << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.event >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<Pixmaps>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuNode>();
        qDBusRegisterMetaType<MenuProperties>();
        qDBusRegisterMetaType<MenuPropertiesList>();
        qDBusRegisterMetaType<MenuRemovedProperties>();
        qDBusRegisterMetaType<MenuRemovedPropertiesList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        return true;
    }();
    (void)done;
}

// The sizes hosts draw tray icons at, from a 16 px panel to a 64 px one.
Pixmaps pixmapsOf(const QImage& image) {
    Pixmaps out;
    if (image.isNull()) return out;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // Whole multiples keep the icon's pixels sharp; other sizes are smoothed.
        const bool whole = size % image.width() == 0 && size % image.height() == 0;
        QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio,
                                     whole ? Qt::FastTransformation : Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
        Pixmap p{scaled.width(), scaled.height(), QByteArray()};
        p.bytes.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto* dst = reinterpret_cast<uchar*>(p.bytes.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            for (int x = 0; x < scaled.width(); ++x, dst += 4) qToBigEndian<quint32>(line[x], dst);
        }
        out.push_back(p);
    }
    return out;
}

// Underscores mark mnemonics in dbusmenu labels; a literal one is doubled.
QString labelOf(const QString& text) {
    QString label = text;
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    label.replace(QLatin1Char('&'), QString());  // no mnemonics of the toolkit's kind either
    return label;
}

bool isSeparator(const MenuEntry& e) { return e.text == "-"; }

QVariantMap propertiesOf(const MenuEntry& e, const QStringList& wanted) {
    QVariantMap p;
    if (isSeparator(e)) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        p.insert(QStringLiteral("label"), labelOf(QString::fromStdString(e.text)));
        if (!e.enabled) p.insert(QStringLiteral("enabled"), false);
    }
    if (wanted.isEmpty()) return p;
    QVariantMap only;
    for (const QString& name : wanted)
        if (p.contains(name)) only.insert(name, p.value(name));
    return only;
}

QVariantMap rootProperties(const QStringList& wanted) {
    QVariantMap p;
    if (wanted.isEmpty() || wanted.contains(QStringLiteral("children-display")))
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return p;
}

// ---- org.kde.StatusNotifierItem ------------------------------------------------

class ItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(QList<desktop::sni::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QList<desktop::sni::Pixmap> OverlayIconPixmap READ none)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(QList<desktop::sni::Pixmap> AttentionIconPixmap READ none)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(desktop::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    ItemAdaptor(QObject* object, StatusNotifierItem* owner) : QDBusAbstractAdaptor(object), owner_(owner) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    // Id is stable between sessions (the program's name); Title is what a
    // person reads.
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return QGuiApplication::applicationDisplayName(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    Pixmaps iconPixmap() const { return pixmapsOf(owner_->image_); }
    Pixmaps none() const { return {}; }
    ToolTip toolTip() const { return ToolTip{{}, {}, owner_->tip_, {}}; }
    // Left and middle clicks are the program's; only the menu is the host's.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const {
        return QDBusObjectPath(owner_->entries_.empty() ? QStringLiteral("/NO_DBUSMENU") : QStringLiteral("/TrayMenu"));
    }

public slots:
    void Activate(int, int) { later(owner_->handlers_.activate); }
    void SecondaryActivate(int, int) { later(owner_->handlers_.secondaryActivate); }
    void ContextMenu(int, int) { later(owner_->handlers_.contextMenu); }
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewMenu();
    void NewStatus(const QString& status);

private:
    // Outside the D-Bus call: the program may open a modal menu or end.
    void later(const std::function<void()>& handler) {
        if (!handler) return;
        QMetaObject::invokeMethod(owner_, [handler] { handler(); }, Qt::QueuedConnection);
    }
    StatusNotifierItem* owner_;
};

// ---- com.canonical.dbusmenu ------------------------------------------------------

class MenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    MenuAdaptor(QObject* object, StatusNotifierItem* owner) : QDBusAbstractAdaptor(object), owner_(owner) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Entry i of the program's menu is item i + 1; the root is 0.
    const MenuEntry* entry(int id) const {
        const auto& entries = owner_->entries_;
        return id >= 1 && id <= int(entries.size()) ? &entries[std::size_t(id - 1)] : nullptr;
    }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   desktop::sni::MenuNode& layout) {
        layout = MenuNode{};
        layout.id = parentId;
        if (parentId == 0) {
            layout.properties = rootProperties(propertyNames);
            if (recursionDepth != 0) {
                const auto& entries = owner_->entries_;
                for (std::size_t i = 0; i < entries.size(); ++i)
                    layout.children.push_back(MenuNode{int(i) + 1, propertiesOf(entries[i], propertyNames), {}});
            }
        } else if (const MenuEntry* e = entry(parentId)) {
            layout.properties = propertiesOf(*e, propertyNames);
        }
        return owner_->revision_;
    }

    QList<desktop::sni::MenuProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
        MenuPropertiesList out;
        for (int id : ids) {
            if (id == 0) out.push_back({0, rootProperties(propertyNames)});
            else if (const MenuEntry* e = entry(id)) out.push_back({id, propertiesOf(*e, propertyNames)});
        }
        return out;
    }

    QDBusVariant GetProperty(int id, const QString& name) {
        const QVariantMap p = id == 0 ? rootProperties({name}) : entry(id) ? propertiesOf(*entry(id), {name}) : QVariantMap();
        // An unknown property reads as an empty text: a variant must carry something.
        return QDBusVariant(p.contains(name) ? p.value(name) : QVariant(QString()));
    }

    void Event(int id, const QString& eventId, const QDBusVariant&, uint) { handle(id, eventId); }

    QList<int> EventGroup(const QList<desktop::sni::MenuEvent>& events) {
        QList<int> unknown;
        for (const MenuEvent& e : events) {
            if (e.id != 0 && !entry(e.id)) unknown.push_back(e.id);
            else handle(e.id, e.event);
        }
        return unknown;
    }

    // The entries are read again on the next turn; the host gets a
    // LayoutUpdated if they changed, so nothing needs updating now.
    bool AboutToShow(int id) {
        if (id == 0) later([owner = owner_] { if (owner->handlers_.menuOpening) owner->handlers_.menuOpening(); });
        return false;
    }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        idErrors.clear();
        for (int id : ids) {
            if (id != 0 && !entry(id)) idErrors.push_back(id);
            else AboutToShow(id);
        }
        return {};
    }

signals:
    void ItemsPropertiesUpdated(const QList<desktop::sni::MenuProperties>& updated,
                                const QList<desktop::sni::MenuRemovedProperties>& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    void handle(int id, const QString& eventId) {
        if (eventId == QLatin1String("clicked")) {
            const MenuEntry* e = entry(id);
            if (!e || isSeparator(*e)) return;
            const int index = id - 1;
            const QString text = QString::fromStdString(e->text);
            later([owner = owner_, index, text] {
                if (owner->handlers_.menuChosen) owner->handlers_.menuChosen(index, text);
            });
        } else if (eventId == QLatin1String("opened") && id == 0) {
            AboutToShow(0);
        }
    }
    void later(std::function<void()> fn) { QMetaObject::invokeMethod(owner_, std::move(fn), Qt::QueuedConnection); }

    StatusNotifierItem* owner_;
};

}  // namespace desktop::sni

namespace desktop {

using namespace sni;

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
int instances = 0;
}  // namespace

bool StatusNotifierItem::watcherPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kWatcher).value();
}

StatusNotifierItem::StatusNotifierItem(Handlers handlers, QObject* parent)
    : QObject(parent),
      handlers_(std::move(handlers)),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances)) {
    registerTypes();
    itemObject_ = new QObject(this);
    item_ = new ItemAdaptor(itemObject_, this);
    menuObject_ = new QObject(this);
    menu_ = new MenuAdaptor(menuObject_, this);
}

StatusNotifierItem::~StatusNotifierItem() { hide(); }

void StatusNotifierItem::setIcon(const QImage& image) {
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
    if (entries.size() == entries_.size() && std::equal(entries.begin(), entries.end(), entries_.begin(), same)) return;
    const bool hadMenu = !entries_.empty();
    entries_ = entries;
    ++revision_;
    emit menu_->LayoutUpdated(revision_, 0);
    if (hadMenu != !entries_.empty()) emit item_->NewMenu();
}

bool StatusNotifierItem::show() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!onBus_) {
        if (!bus.registerObject(QStringLiteral("/StatusNotifierItem"), itemObject_, QDBusConnection::ExportAdaptors) ||
            !bus.registerObject(QStringLiteral("/TrayMenu"), menuObject_, QDBusConnection::ExportAdaptors)) {
            bus.unregisterObject(QStringLiteral("/StatusNotifierItem"));
            return false;
        }
        if (!bus.registerService(service_)) {
            bus.unregisterObject(QStringLiteral("/StatusNotifierItem"));
            bus.unregisterObject(QStringLiteral("/TrayMenu"));
            return false;
        }
        onBus_ = true;
        // A watcher that starts again (the panel restarted) knows nothing of us.
        watcher_ = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    registering_ = false;
                    retries_ = 0;
                    if (retry_) retry_->stop();
                    setRegistered(false);
                    if (!newOwner.isEmpty()) registerWithWatcher();
                });
        bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierItemUnregistered"), this,
                    SLOT(watcherDropped(QString)));
    }
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    registering_ = true;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* p) {
        p->deleteLater();
        if (!onBus_) return;
        registering_ = false;
        const bool was = registered_;
        setRegistered(!p->isError());
        if (was == registered_) emit registeredChanged(registered_);
        // GNOME's AppIndicator extension refuses an item whose first reading
        // of its properties went wrong on its side; a second try is read anew.
        if (p->isError() && watcherPresent()) registerAgainLater();
    });
}

// GNOME's AppIndicator extension (46) may also take the item and drop it a few
// seconds later, when its own first reading of the item's properties fails
// ("Argument two may not be null"): the item is still ours and still on the
// bus, so it is registered again.
void StatusNotifierItem::watcherDropped(const QString& item) {
    if (!onBus_ || registering_) return;
    const QString unique = QDBusConnection::sessionBus().baseService();
    const bool ours = item == service_ || item.startsWith(service_ + QLatin1Char('/')) ||
                      (!unique.isEmpty() && (item == unique || item.startsWith(unique + QLatin1Char('/')) ||
                                             item.startsWith(unique + QLatin1Char('@'))));
    if (!ours) return;
    setRegistered(false);
    registerAgainLater();
}

void StatusNotifierItem::registerAgainLater() {
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, [this] {
            if (onBus_ && !registered_ && !registering_) registerWithWatcher();
        });
    }
    if (retry_->isActive()) return;
    // 1 s, 2 s, 4 s... at most 30 s apart, for a watcher that keeps refusing.
    retry_->start(std::min(1000 << std::min(retries_, 5), 30000));
    ++retries_;
}

void StatusNotifierItem::hide() {
    if (!onBus_) return;
    onBus_ = false;
    delete watcher_;
    watcher_ = nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Releasing the name is what the watcher follows; the reply comes once the
    // bus has announced it.
    bus.unregisterService(service_);
    bus.unregisterObject(QStringLiteral("/StatusNotifierItem"));
    bus.unregisterObject(QStringLiteral("/TrayMenu"));
    registering_ = false;
    if (retry_) retry_->stop();
    setRegistered(false);
}

void StatusNotifierItem::setRegistered(bool registered) {
    if (registered == registered_) return;
    registered_ = registered;
    emit registeredChanged(registered);
}

}  // namespace desktop

#include "StatusNotifierItem.moc"
