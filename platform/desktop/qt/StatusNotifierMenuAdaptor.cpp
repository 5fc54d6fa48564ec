#include "platform/desktop/qt/StatusNotifierMenuAdaptor.h"

#include "platform/desktop/qt/StatusNotifierItem.h"

namespace desktop::qt::sni {

namespace {

// Underscores mark mnemonics in dbusmenu labels; a literal one is doubled.
// A D-Bus string ends at a NUL: one in the text would cut the label short.
QString labelOf(const QString& text) {
    QString label = text;
    label.remove(QChar(u'\0'));
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    label.replace(QLatin1Char('&'), QString());  // no mnemonics of the toolkit's kind either
    return label;
}

bool isSeparator(const MenuEntry& e) { return e.text == "-"; }

// Only the properties asked for; all of them when none is named.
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

}  // namespace

const MenuEntry* MenuAdaptor::entry(int id) const {
    const auto& entries = owner_->menu();
    return id >= 1 && id <= int(entries.size()) ? &entries[std::size_t(id - 1)] : nullptr;
}

uint MenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, MenuNode& layout) {
    layout = MenuNode{};
    layout.id = parentId;
    if (parentId == 0) {
        layout.properties = rootProperties(propertyNames);
        if (recursionDepth != 0) {
            const auto& entries = owner_->menu();
            for (std::size_t i = 0; i < entries.size(); ++i)
                layout.children.push_back(MenuNode{int(i) + 1, propertiesOf(entries[i], propertyNames), {}});
        }
    } else if (const MenuEntry* e = entry(parentId)) {
        layout.properties = propertiesOf(*e, propertyNames);
    }
    return owner_->menuRevision();
}

QList<MenuProperties> MenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    MenuPropertiesList out;
    for (int id : ids) {
        if (id == 0) out.push_back({0, rootProperties(propertyNames)});
        else if (const MenuEntry* e = entry(id)) out.push_back({id, propertiesOf(*e, propertyNames)});
    }
    return out;
}

QDBusVariant MenuAdaptor::GetProperty(int id, const QString& name) {
    const QVariantMap p = id == 0     ? rootProperties({name})
                          : entry(id) ? propertiesOf(*entry(id), {name})
                                      : QVariantMap();
    // An unknown property reads as an empty text: a variant must carry something.
    return QDBusVariant(p.contains(name) ? p.value(name) : QVariant(QString()));
}

QList<int> MenuAdaptor::EventGroup(const QList<MenuEvent>& events) {
    QList<int> unknown;
    for (const MenuEvent& e : events) {
        if (e.id != 0 && !entry(e.id)) unknown.push_back(e.id);
        else handle(e.id, e.event);
    }
    return unknown;
}

// The entries are read again on the next turn; the host gets a LayoutUpdated
// if they changed, so nothing needs updating now.
bool MenuAdaptor::AboutToShow(int id) {
    if (id == 0) owner_->requestLater(&StatusNotifierItem::menuOpening);
    return false;
}

QList<int> MenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    idErrors.clear();
    for (int id : ids) {
        if (id != 0 && !entry(id)) idErrors.push_back(id);
        else AboutToShow(id);
    }
    return {};
}

void MenuAdaptor::handle(int id, const QString& eventId) {
    if (eventId == QLatin1String("clicked")) {
        const MenuEntry* e = entry(id);
        if (!e || isSeparator(*e)) return;
        owner_->chooseLater(id - 1, QString::fromStdString(e->text));
    } else if (eventId == QLatin1String("opened") && id == 0) {
        AboutToShow(0);
    }
}

}  // namespace desktop::qt::sni
