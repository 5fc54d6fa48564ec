#include "platform/desktop/qt/KeyHeldNotice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace desktop::qt {

namespace {

const char kTitle[] = "Nimbet Note ++";

// Told where a notification server answers on the session bus (or the bus
// starts one); where none does, the standard error has said it. No window of
// the program's own: it would come at every start until the key is freed.
void tell(const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QString::fromLatin1(kTitle) << 0u << QString() << QString::fromLatin1(kTitle) << text << QStringList()
           << QVariantMap() << -1;
    bus.send(notify);
}

const char* textOf(KeyHeld what) {
    if (what == KeyHeld::SecondKeyInstead)
        return "Another program holds Ctrl+Alt+N, the key that takes you to the notes and the launcher. "
               "Press Ctrl+Alt+Shift+N instead.";
    return "Other programs hold Ctrl+Alt+N and Ctrl+Alt+Shift+N, the keys that would take you to the notes "
           "and the launcher: while they hold them, no key does.";
}

}  // namespace

void TellKeyHeld(KeyHeld what) {
    const char* text = textOf(what);
    std::fprintf(stderr, "nimbet-note: %s\n", text);
    QTimer::singleShot(0, qApp, [text] { tell(QString::fromUtf8(text)); });
}

}  // namespace desktop::qt
