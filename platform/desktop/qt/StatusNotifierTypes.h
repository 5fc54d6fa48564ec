#pragma once
// The D-Bus wire types of a status-notifier item and its dbusmenu menu, and
// the encoding of a picture as the item's pixmaps.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace desktop::qt::sni {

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

QDBusArgument& operator<<(QDBusArgument& a, const Pixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& a, Pixmap& p);
QDBusArgument& operator<<(QDBusArgument& a, const ToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& a, ToolTip& t);
QDBusArgument& operator<<(QDBusArgument& a, const MenuNode& n);
const QDBusArgument& operator>>(const QDBusArgument& a, MenuNode& n);
QDBusArgument& operator<<(QDBusArgument& a, const MenuProperties& p);
const QDBusArgument& operator>>(const QDBusArgument& a, MenuProperties& p);
QDBusArgument& operator<<(QDBusArgument& a, const MenuRemovedProperties& p);
const QDBusArgument& operator>>(const QDBusArgument& a, MenuRemovedProperties& p);
QDBusArgument& operator<<(QDBusArgument& a, const MenuEvent& e);
const QDBusArgument& operator>>(const QDBusArgument& a, MenuEvent& e);

// Makes the types above known to Qt's D-Bus; once is enough, more is harmless.
void registerTypes();

// The picture at the sizes hosts draw tray icons at; none for a null image.
Pixmaps pixmapsOf(const QImage& image);

}  // namespace desktop::qt::sni

Q_DECLARE_METATYPE(desktop::qt::sni::Pixmap)
Q_DECLARE_METATYPE(desktop::qt::sni::ToolTip)
Q_DECLARE_METATYPE(desktop::qt::sni::MenuNode)
Q_DECLARE_METATYPE(desktop::qt::sni::MenuProperties)
Q_DECLARE_METATYPE(desktop::qt::sni::MenuRemovedProperties)
Q_DECLARE_METATYPE(desktop::qt::sni::MenuEvent)
