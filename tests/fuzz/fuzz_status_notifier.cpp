// The status-notifier item and its menu on a session bus of their own, called
// by a panel's connection with anything a panel may send: the item's clicks,
// the menu's layout, properties and events, the properties' reads and writes,
// each with its right arguments or with others, while the program's menu
// changes between calls. Held: every call is answered; a call of the right
// form gets a return of its form, a write an error; a layout is the menu as
// it stands (the root's children are its entries, ids 1 to n in order, unique,
// each with only the properties asked); a click, a menu event or the menu's
// opening reaches the program exactly once for each the host sent, and a
// chosen entry is named by its text at the call.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/desktop/qt/StatusNotifierItem.h"
#include "platform/desktop/qt/StatusNotifierTypes.h"

namespace {

using desktop::MenuEntry;
using desktop::qt::StatusNotifierItem;
namespace sni = desktop::qt::sni;

// The item's own interface: MakeCall sends the item's clicks, Scroll, the activation token and
// item-side property calls to it on the item path, and names it as the first argument of property
// calls made on the item.
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
// Property calls all go through this standard interface; the first argument, the item's or the
// menu's interface, picks whose properties are meant, so one set of members serves both objects.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A bus of this process's own, gone with it (even when it crashes).
QString StartBus() {
    // mkdtemp replaces the six X's in place, so dir then names the new directory, which holds both
    // the config file and, through unix:tmpdir, the daemon's listening socket.
    char dir[] = "/tmp/nimbet-fuzz-bus.XXXXXX";
    FUZZ_CHECK(mkdtemp(dir));
    const std::string config = std::string(dir) + "/bus.conf";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
        // The policy lets any connection send, receive and own any name, so the item's connection
        // and the separate panel connection can reach each other without further rules.
        std::fprintf(f,
                     "<busconfig><type>session</type><listen>unix:tmpdir=%s</listen><auth>EXTERNAL</auth>"
                     "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                     "<allow own=\"*\"/>"
                     "</policy></busconfig>\n",
                     dir);
        std::fclose(f);
    }
    // The pipe brings the daemon's address from its standard output back to the parent, which
    // reads only up to the first newline.
    int out[2];
    FUZZ_CHECK(pipe(out) == 0);
    // Taken before the fork so the child can later tell whether the parent died before the death
    // signal was armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    FUZZ_CHECK(pid >= 0);
    if (pid == 0) {
        // The signal is armed first and the parent checked after: if the parent exited between
        // fork and prctl, getppid no longer matches and the child quits instead of leaving a
        // daemon running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        // --print-address=1 makes the daemon write its address to descriptor 1, which this makes
        // the pipe's write end.
        dup2(out[1], 1);
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 2);  // its own notices
        const std::string file = "--config-file=" + config;
        execlp("dbus-daemon", "dbus-daemon", file.c_str(), "--nofork", "--print-address=1", nullptr);
        // Reached only when execlp fails; the parent then reads end of file at once and the empty
        // address fails its check.
        _exit(127);
    }
    // The parent drops its copy of the write end so that its read loop sees end of file if the
    // daemon exits without printing.
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(out[0]);
    FUZZ_CHECK(!address.empty());
    return QString::fromStdString(address);
}

// Shared by LLVMFuzzerInitialize and every run: the item under test, the panel's connection, the
// item's unique bus name, and counters filled by the item's signals, which each step clears before
// its call.
struct World {
    StatusNotifierItem* item = nullptr;
    // Holds no live connection until LLVMFuzzerInitialize replaces it with the named panel
    // connection.
    QDBusConnection panel{QString()};
    QString service;
    int activated = 0, secondary = 0, context = 0, opening = 0;
    std::vector<std::pair<int, QString>> chosen;
};

World* world = nullptr;

// The menu's text pieces: the program's own entries, a separator, mnemonic
// marks, the empty text, one of the input's own.
QString Label(const std::string& text) {
    QString label = QString::fromStdString(text);
    label.remove(QChar(u'\0'));  // no D-Bus string holds one
    // Underscores are doubled and ampersands dropped, so the pool's "_Under_" is expected as
    // "__Under__" and "&Amp" as "Amp".
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    label.remove(QLatin1Char('&'));
    return label;
}

std::vector<MenuEntry> Menu(fuzz::Bytes& in) {
    static const char* const pool[] = {"Load", "Restore", "Exit", "-", "_Under_", "&Amp", "", "Hide Till Reminder"};
    // Zero to eight entries; each entry takes one byte that picks its text and, through its top
    // bit, whether it is disabled.
    std::vector<MenuEntry> entries(in.byte() % 9);
    for (MenuEntry& e : entries) {
        const std::uint8_t b = in.byte();
        // Example: b = 0x83 is 131, and 131 % 9 is 5, giving "&Amp", disabled by the set top bit;
        // only b % 9 == 8 reads free text of up to 24 bytes.
        e.text = b % 9 == 8 ? in.text(24) : pool[b % 9];
        e.enabled = !(b & 0x80);
    }
    return entries;
}

int Id(fuzz::Bytes& in) {
    const std::uint8_t b = in.byte();
    // For b below 0xF0, b % 12 - 1 spans -1 to 10: b = 0 gives -1, b = 1 the root 0, b = 5 entry
    // 4; higher bytes read a full 32-bit id, reaching any value.
    if (b < 0xF0) return b % 12 - 1;  // mostly the root, the entries and just past them
    return in.value<std::int32_t>();
}

QStringList Names(fuzz::Bytes& in) {
    static const char* const pool[] = {"label", "enabled", "type", "children-display", "visible", "icon-name"};
    QStringList names;
    // Zero to four names; b % 7 == 6 draws free text, so names the item does not know are asked
    // for too.
    const std::uint8_t n = in.byte() % 5;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t b = in.byte();
        names << (b % 7 == 6 ? QString::fromStdString(in.text(16)) : QString::fromLatin1(pool[b % 7]));
    }
    return names;
}

// One value of any of the kinds a panel might send where another was due.
QVariant AnyValue(fuzz::Bytes& in) {
    // Nine kinds, ints, unsigned, strings, booleans, doubles, a nested variant, an int list, a
    // string list and bytes, so a malformed call can put almost any D-Bus type where another is
    // due.
    switch (in.byte() % 9) {
        case 0: return int(in.value<std::int32_t>());
        case 1: return uint(in.value<std::uint32_t>());
        case 2: return QString::fromStdString(in.text(32));
        case 3: return bool(in.byte() & 1);
        case 4: return double(in.value<std::int16_t>());
        case 5: return QVariant::fromValue(QDBusVariant(QVariant(int(in.byte()))));
        case 6: return QVariant::fromValue(QList<int>{Id(in), Id(in)});
        case 7: return QVariant::fromValue(QStringList{QString::fromStdString(in.text(8))});
        default: return QVariant::fromValue(QByteArray::fromStdString(in.text(8)));
    }
}

// MakeCall relies on this order: members up to Scroll are item calls, PropertyGet to PropertySet
// are property calls, names[] is indexed by it, and kMembers (17) is the modulo; Unknown maps to
// "Close", a member neither object has.
enum Member {
    Activate,
    SecondaryActivate,
    ContextMenu,
    Scroll,
    GetLayout,
    GetGroupProperties,
    GetProperty,
    Event,
    EventGroup,
    AboutToShow,
    AboutToShowGroup,
    PropertyGet,
    PropertyGetAll,
    PropertySet,
    Introspect,
    ProvideXdgActivationToken,
    Unknown,
    kMembers
};

// One panel call: the message sent, the signals the program must then see, and what CheckAnswer
// needs to judge the reply.
struct Call {
    Member member = Unknown;
    bool wellFormed = true;
    QDBusMessage message;
    // What the program must be told of it.
    int activated = 0, secondary = 0, context = 0, opening = 0;
    std::vector<std::pair<int, QString>> chosen;
    // For the checks of its answer.
    int parentId = 0, depth = 0;
    QStringList names;
    QList<int> ids;
    QString property;
    bool itemProperty = false;
};

// The program's side of one event on the menu as it stands.
void Expect(Call& call, const std::vector<MenuEntry>& menu, int id, const QString& event) {
    // A click on id names entry id - 1 by its text, except a separator; ids outside 1 to n give
    // nothing. With Load, Restore, "-", Exit, id 3 gives nothing and id 4 gives (3, "Exit").
    if (event == QLatin1String("clicked")) {
        if (id >= 1 && id <= int(menu.size()) && menu[std::size_t(id - 1)].text != "-")
            call.chosen.emplace_back(id - 1, QString::fromStdString(menu[std::size_t(id - 1)].text));
    } else if (event == QLatin1String("opened") && id == 0) {
        ++call.opening;
    }
}

QString EventName(fuzz::Bytes& in) {
    static const char* const pool[] = {"clicked", "opened", "closed", "hovered"};
    const std::uint8_t b = in.byte();
    // b % 5 == 4 takes free text, so an event name no one knows is sent too.
    return b % 5 == 4 ? QString::fromStdString(in.text(12)) : QString::fromLatin1(pool[b % 5]);
}

Call MakeCall(fuzz::Bytes& in, const std::vector<MenuEntry>& menu) {
    const std::uint8_t b = in.byte();
    Call call;
    // The whole byte picks the member and its top bit makes the call malformed: b = 0x85 is 133,
    // and 133 % 17 is 14, a malformed Introspect.
    call.member = Member(b % kMembers);
    call.wellFormed = !(b & 0x80);
    // The extra byte is read only for members from PropertyGet on, by short-circuit; it picks the
    // item or the menu for property calls, Introspect and Unknown, while the token always goes to
    // the item.
    const bool onItem = call.member <= Scroll || ((call.member >= PropertyGet) && (in.byte() & 1)) ||
                        call.member == ProvideXdgActivationToken;
    call.itemProperty = onItem;
    const QString path = onItem ? StatusNotifierItem::kItemPath : StatusNotifierItem::kMenuPath;
    const QString self = onItem ? kItemInterface : kMenuInterface;
    static const char* const names[] = {"Activate",
                                        "SecondaryActivate",
                                        "ContextMenu",
                                        "Scroll",
                                        "GetLayout",
                                        "GetGroupProperties",
                                        "GetProperty",
                                        "Event",
                                        "EventGroup",
                                        "AboutToShow",
                                        "AboutToShowGroup",
                                        "Get",
                                        "GetAll",
                                        "Set",
                                        "Introspect",
                                        "ProvideXdgActivationToken",
                                        "Close"};
    const bool properties = call.member >= PropertyGet && call.member <= PropertySet;
    // Introspect goes to the standard introspection interface on the chosen path; every other
    // non-property member goes to the chosen object's own interface.
    const QString interface = properties                  ? kProperties
                              : call.member == Introspect ? QStringLiteral("org.freedesktop.DBus.Introspectable")
                                                          : self;
    call.message = QDBusMessage::createMethodCall(world->service, path, interface,
                                                  QString::fromLatin1(names[call.member]));
    QVariantList args;
    // A malformed call carries zero to three values of any kind and expects no signal; CheckAnswer
    // then checks only that it was answered.
    if (!call.wellFormed) {
        // Any values at all: the answer must still come, and nothing run.
        for (int n = in.byte() % 4; n > 0; --n) args << AnyValue(in);
        call.message.setArguments(args);
        return call;
    }
    switch (call.member) {
        case Activate:
        case SecondaryActivate:
        case ContextMenu:
            // Two 16-bit coordinates, and exactly one of the three click counters is expected to
            // be one.
            args << int(in.value<std::int16_t>()) << int(in.value<std::int16_t>());
            (call.member == Activate            ? call.activated
             : call.member == SecondaryActivate ? call.secondary
                                                : call.context) = 1;
            break;
        case Scroll:
            // A signed delta and an orientation; a scroll is expected to produce none of the
            // counted signals.
            args << int(in.value<std::int8_t>()) << QString::fromLatin1(in.byte() & 1 ? "vertical" : "horizontal");
            break;
        case GetLayout:
            call.parentId = Id(in);
            // byte % 4 - 1 gives a depth of -1 to 2; CheckLayout treats every nonzero depth alike,
            // as including the root's children.
            call.depth = in.byte() % 4 - 1;
            call.names = Names(in);
            args << call.parentId << call.depth << call.names;
            break;
        case GetGroupProperties:
            for (int n = in.byte() % 6; n > 0; --n) call.ids << Id(in);
            call.names = Names(in);
            args << QVariant::fromValue(call.ids) << call.names;
            break;
        case GetProperty:
            call.parentId = Id(in);
            call.names = Names(in);
            // GetProperty takes a single name: the first asked, or the empty string when none were
            // drawn.
            args << call.parentId << (call.names.isEmpty() ? QString() : call.names.front());
            break;
        case Event: {
            const int id = Id(in);
            const QString event = EventName(in);
            // The event's data is a variant holding 0, followed by a 16-bit timestamp.
            args << id << event << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(in.value<std::uint16_t>());
            Expect(call, menu, id, event);
            break;
        }
        case EventGroup: {
            sni::MenuEvents events;
            for (int n = in.byte() % 5; n > 0; --n) {
                sni::MenuEvent e;
                e.id = Id(in);
                e.event = EventName(in);
                e.data = QDBusVariant(QVariant(QString()));
                events << e;
                // Events on the root or an entry get their expected effects; every other id is
                // kept in call.ids in the order sent, which CheckAnswer then requires as the
                // reply's list.
                const bool known = e.id == 0 || (e.id >= 1 && e.id <= int(menu.size()));
                if (known) Expect(call, menu, e.id, e.event);
                else call.ids << e.id;
            }
            args << QVariant::fromValue(events);
            break;
        }
        case AboutToShow:
            call.parentId = Id(in);
            args << call.parentId;
            // Only about-to-show on the root counts as an opening.
            if (call.parentId == 0) ++call.opening;
            break;
        case AboutToShowGroup:
            for (int n = in.byte() % 5; n > 0; --n) call.ids << Id(in);
            args << QVariant::fromValue(call.ids);
            // Each zero counts, duplicates included: ids {0, 3, 0} expect two openings.
            for (int id : call.ids) call.opening += id == 0;
            break;
        case PropertyGet:
        case PropertySet: {
            static const char* const item[] = {"Category",   "Id",      "Title",      "Status", "WindowId", "IconName",
                                               "IconPixmap", "ToolTip", "ItemIsMenu", "Menu",   "Nothing"};
            static const char* const menuNames[] = {"Version", "TextDirection", "Status", "IconThemePath", "Nothing"};
            const std::uint8_t p = in.byte();
            // "Nothing" sits in both lists as a property neither object has, so a Get of it must
            // fail.
            call.property = QString::fromLatin1(onItem ? item[p % 11] : menuNames[p % 5]);
            args << self << call.property;
            // Set carries a value of any kind; CheckAnswer expects every Set to fail, whatever the
            // property or value.
            if (call.member == PropertySet) args << QVariant::fromValue(QDBusVariant(AnyValue(in)));
            break;
        }
        // GetAll asks for all properties of the chosen object's own interface.
        case PropertyGetAll: args << self; break;
        case ProvideXdgActivationToken: args << QString::fromStdString(in.text(40)); break;
        default: break;
    }
    call.message.setArguments(args);
    return call;
}

// The host's checks of a layout against the menu as it stands.
void CheckLayout(const Call& call, const QDBusMessage& reply, const std::vector<MenuEntry>& menu) {
    // A revision number followed by the root node, its id, its properties and its children.
    FUZZ_CHECK(reply.signature() == QLatin1String("u(ia{sv}av)"));
    // The menu was not changed between the call and its reply, so the revision must match the
    // item's current one.
    FUZZ_CHECK(reply.arguments().at(0).toUInt() == world->item->menuRevision());
    const auto node = qdbus_cast<sni::MenuNode>(reply.arguments().at(1));
    FUZZ_CHECK(node.id == call.parentId);
    const bool entry = call.parentId >= 1 && call.parentId <= int(menu.size());
    // Only the root asked at a nonzero depth has children; any other id, or depth 0, must come
    // back childless.
    if (call.parentId != 0 || call.depth == 0) FUZZ_CHECK(node.children.isEmpty());
    if (call.parentId == 0 && call.depth != 0) FUZZ_CHECK(node.children.size() == qsizetype(menu.size()));
    // An id that is neither the root nor an entry comes back with no properties at all.
    if (call.parentId != 0 && !entry) FUZZ_CHECK(node.properties.isEmpty());
    // Seeded with the node's own id, so a child repeating its parent's id fails the uniqueness
    // check too.
    std::set<int> ids{node.id};
    for (qsizetype i = 0; i < node.children.size(); ++i) {
        const sni::MenuNode& child = node.children[i];
        FUZZ_CHECK(ids.insert(child.id).second);
        // Children are numbered 1 to n in menu order, with no deeper levels.
        FUZZ_CHECK(child.id == int(i) + 1 && child.children.isEmpty());
        // Children exist only when their count equals the menu's size, so index i is in range.
        const MenuEntry& e = menu[std::size_t(i)];
        for (auto it = child.properties.begin(); it != child.properties.end(); ++it)
            FUZZ_CHECK(call.names.isEmpty() || call.names.contains(it.key()));
        // A separator carries no label, and its type shows only when all properties were asked.
        if (e.text == "-") {
            FUZZ_CHECK(!child.properties.contains(QStringLiteral("label")));
            if (call.names.isEmpty())
                FUZZ_CHECK(child.properties.value(QStringLiteral("type")) == QStringLiteral("separator"));
        } else {
            if (call.names.isEmpty() || call.names.contains(QStringLiteral("label")))
                FUZZ_CHECK(child.properties.value(QStringLiteral("label")).toString() == Label(e.text));
            if (call.names.isEmpty() || call.names.contains(QStringLiteral("enabled")))
                FUZZ_CHECK(child.properties.value(QStringLiteral("enabled"), true).toBool() == e.enabled);
        }
    }
}

void CheckAnswer(const Call& call, const QDBusMessage& reply, const std::vector<MenuEntry>& menu) {
    // Every call is answered; the panel's connection stays up.
    FUZZ_CHECK(reply.type() == QDBusMessage::ReplyMessage || reply.type() == QDBusMessage::ErrorMessage);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        // These errors mean no real answer came, that the call timed out or the connection fell.
        FUZZ_CHECK(name != QLatin1String("org.freedesktop.DBus.Error.NoReply") &&
                   name != QLatin1String("org.freedesktop.DBus.Error.Timeout") &&
                   name != QLatin1String("org.freedesktop.DBus.Error.Disconnected"));
    }
    // Malformed calls are checked only for having been answered.
    if (!call.wellFormed) return;
    const bool ok = reply.type() == QDBusMessage::ReplyMessage;
    const QString sig = reply.signature();
    switch (call.member) {
        case Activate:
        case SecondaryActivate:
        case ContextMenu:
        case Scroll:
        case ProvideXdgActivationToken:
        case Event: FUZZ_CHECK(ok && sig.isEmpty()); break;
        case GetLayout:
            FUZZ_CHECK(ok);
            CheckLayout(call, reply, menu);
            break;
        case GetGroupProperties: {
            FUZZ_CHECK(ok && sig == QLatin1String("a(ia{sv})"));
            const auto got = qdbus_cast<sni::MenuPropertiesList>(reply.arguments().at(0));
            for (const sni::MenuProperties& p : got) {
                // Every returned group must be for an asked id in 0 to n, with only the asked
                // names.
                FUZZ_CHECK(call.ids.contains(p.id) && p.id >= 0 && p.id <= int(menu.size()));
                for (auto it = p.properties.begin(); it != p.properties.end(); ++it)
                    FUZZ_CHECK(call.names.isEmpty() || call.names.contains(it.key()));
            }
            for (int id : call.ids) {
                bool found = false;
                for (const sni::MenuProperties& p : got) found = found || p.id == id;
                // Each asked id in range must come back and each out of range must not: with four
                // entries, ids {0, 5} return only 0.
                FUZZ_CHECK(found == (id >= 0 && id <= int(menu.size())));
            }
            break;
        }
        case GetProperty: FUZZ_CHECK(ok && sig == QLatin1String("v")); break;
        case EventGroup: {
            FUZZ_CHECK(ok && sig == QLatin1String("ai"));
            // The reply's list must be exactly the unknown ids, in the order sent.
            FUZZ_CHECK(qdbus_cast<QList<int>>(reply.arguments().at(0)) == call.ids);
            break;
        }
        case AboutToShow: FUZZ_CHECK(ok && sig == QLatin1String("b")); break;
        case AboutToShowGroup: {
            FUZZ_CHECK(ok && sig == QLatin1String("aiai"));
            QList<int> unknown;
            for (int id : call.ids)
                if (id != 0 && !(id >= 1 && id <= int(menu.size()))) unknown << id;
            // The second list must be the unknown ids in the order asked; the first is left
            // unchecked.
            FUZZ_CHECK(qdbus_cast<QList<int>>(reply.arguments().at(1)) == unknown);
            break;
        }
        // Get succeeds for each listed property except "Nothing", on either object.
        case PropertyGet: FUZZ_CHECK(ok == (call.property != QLatin1String("Nothing"))); break;
        case PropertyGetAll: FUZZ_CHECK(ok && sig == QLatin1String("a{sv}")); break;
        case PropertySet: FUZZ_CHECK(!ok); break;  // nothing of the item is the host's to write
        case Introspect: FUZZ_CHECK(ok && sig == QLatin1String("s")); break;
        // Unknown, sent as "Close", must be refused.
        default: FUZZ_CHECK(!ok); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The bus is started before any connection exists, so the default session bus and the panel
    // both use it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", StartBus().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nimbet-note";
    static char* argv[] = {name, nullptr};
    // Kept to the process's end: the bus's own teardown at exit comes after.
    new QGuiApplication(argc, argv);
    // Allocated once and never freed, so it outlives every run.
    world = new World;
    World& w = *world;
    w.item = new StatusNotifierItem;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(0xFFFFCC00);
    w.item->setIcon(icon);
    w.item->setToolTip(QStringLiteral("Nimbet Note ++"));
    // show must succeed, or no call reaches the item.
    FUZZ_CHECK(w.item->show());
    // The item's service is the unique name of the default session connection, so calls are
    // addressed to it directly.
    w.service = QDBusConnection::sessionBus().baseService();
    // A separately named connection, so the panel's calls travel through the daemon as another
    // process's would.
    w.panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
    FUZZ_CHECK(w.panel.isConnected());
    // Each signal bumps its counter in world, compared after the call against what the call
    // expects.
    QObject::connect(w.item, &StatusNotifierItem::activateRequested, [] { ++world->activated; });
    QObject::connect(w.item, &StatusNotifierItem::secondaryActivateRequested, [] { ++world->secondary; });
    QObject::connect(w.item, &StatusNotifierItem::contextMenuRequested, [] { ++world->context; });
    QObject::connect(w.item, &StatusNotifierItem::menuOpening, [] { ++world->opening; });
    QObject::connect(w.item, &StatusNotifierItem::menuChosen,
                     [](int index, const QString& text) { world->chosen.emplace_back(index, text); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    World& w = *world;
    // Each run starts from the same four entries, so ids 1 to 4 and the separator's place mean the
    // same in every run.
    w.item->setMenu({{"Load", true}, {"Restore", true}, {"-", true}, {"Exit", true}});
    for (int step = 0; step < 32 && !in.empty(); ++step) {
        // A byte that is a multiple of eight replaces the menu instead of making a call.
        if (in.byte() % 8 == 0) {
            w.item->setMenu(Menu(in));
            continue;
        }
        // Copied before the call, so expectations and checks use the menu as it stood when the
        // call was made.
        const std::vector<MenuEntry> menu = w.item->menu();
        Call call = MakeCall(in, menu);
        // Cleared before each call, so the counts seen afterwards belong to this call alone.
        w.activated = w.secondary = w.context = w.opening = 0;
        w.chosen.clear();
        // The reply times out after 5000 ms, while the loop's 6 s deadline outlasts it, so a
        // missing reply arrives as a timeout error rather than leaving the call unfinished.
        QDBusPendingCall pending = w.panel.asyncCall(call.message, 5000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (!pending.isFinished() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        FUZZ_CHECK(pending.isFinished());
        // What the item posted before its answer went out has come by now.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        CheckAnswer(call, pending.reply(), menu);
        // An error reply must leave the program untouched: no click, opening or choice.
        if (pending.reply().type() == QDBusMessage::ErrorMessage) {
            FUZZ_CHECK(w.activated + w.secondary + w.context + w.opening == 0 && w.chosen.empty());
            continue;
        }
        if (!call.wellFormed) continue;  // values that happened to fit: counted by the well-formed runs
        FUZZ_CHECK(w.activated == call.activated && w.secondary == call.secondary && w.context == call.context);
        FUZZ_CHECK(w.opening == call.opening);
        FUZZ_CHECK(w.chosen == call.chosen);
    }
    return 0;
}
