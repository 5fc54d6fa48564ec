#pragma once
// The com.canonical.dbusmenu interface of one item's menu: the program's menu
// entries as a flat layout under the root (0), entry i as item i + 1, and the
// host's events on them.
#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/qt/StatusNotifierTypes.h"

namespace desktop::qt {
class StatusNotifierItem;
}

namespace desktop::qt::sni {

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

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   desktop::qt::sni::MenuNode& layout);
    QList<desktop::qt::sni::MenuProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant&, uint) { handle(id, eventId); }
    QList<int> EventGroup(const QList<desktop::qt::sni::MenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<desktop::qt::sni::MenuProperties>& updated,
                                const QList<desktop::qt::sni::MenuRemovedProperties>& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // The program's entry behind an item id; none for the root or an unknown id.
    const MenuEntry* entry(int id) const;
    void handle(int id, const QString& eventId);

    StatusNotifierItem* owner_;
};

}  // namespace desktop::qt::sni
