/*
 * Marshals each wire type as a D-Bus structure, with fields written and read in declaration order,
 * and registers the types and their lists with Qt's D-Bus once. It also turns a QImage into the
 * ARGB32 pixmaps from which a host picks its tray size.
 */
#include "platform/desktop/qt/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace desktop::qt::sni {

// Goes out as the structure (iiay). Each reader mirrors its writer field for field, so changing
// one order means changing its pair.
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

// Children go out as an array of variants, each holding a whole node, so the tree can nest. The
// element type is named explicitly so that an empty children list still carries the variant
// signature.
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
    // Cleared first so that a reused node keeps no earlier children; qdbus_cast unwraps each
    // variant back into a node.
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
    // A function-local static initializer runs once, even with concurrent callers, so later calls
    // do nothing.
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

// From a 16 px panel to a 64 px one.
Pixmaps pixmapsOf(const QImage& image) {
    Pixmaps out;
    // A null image yields no pixmaps, which also keeps the modulo below from dividing by a zero
    // width or height.
    if (image.isNull()) return out;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // Whole multiples keep the icon's pixels sharp; other sizes are smoothed.
        const bool whole = size % image.width() == 0 && size % image.height() == 0;
        // A 16×16 picture at 48 is a whole multiple (48 % 16 == 0) and is scaled unsmoothed; at 22
        // (22 % 16 == 6) it is smoothed. KeepAspectRatio turns a 32×16 picture at 48 into 48×24,
        // so each pixmap records its own size.
        QImage scaled = image
                            .scaled(size, size, Qt::KeepAspectRatio,
                                    whole ? Qt::FastTransformation : Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
        Pixmap p{scaled.width(), scaled.height(), QByteArray()};
        p.bytes.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto* dst = reinterpret_cast<uchar*>(p.bytes.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            // ARGB32 holds a pixel as a native 0xAARRGGBB word; writing it big-endian lays out A,
            // R, G, B on any machine.
            for (int x = 0; x < scaled.width(); ++x, dst += 4) qToBigEndian<quint32>(line[x], dst);
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace desktop::qt::sni
