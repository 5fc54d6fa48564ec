#include "platform/desktop/qt/KeyHeldNotice.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace desktop::qt {

namespace {

const char kTitle[] = "Nimbet Note ++";

// The program's window to give the focus back to once the box closes (the
// user closes it, so it had the focus): the window manager may give it to
// none, for a window off the taskbar.
QWidget* returnTo(QWidget* owner, QWidget* box) {
    if (owner && owner->isVisible()) return owner;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != box && w->isVisible() && w->windowType() == Qt::Window) return w;
    return nullptr;
}

void showBox(const QString& text) {
    // Over the launcher, which has just come up, and with the focus, so that a
    // screen reader reads it out as it comes.
    const QPointer<QWidget> owner = returnTo(QApplication::activeWindow(), nullptr);
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromLatin1(kTitle), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QDialog::finished, box, [owner, box] {
        if (QWidget* w = returnTo(owner, box)) {
            w->raise();
            w->activateWindow();
        }
    });
    box->show();
    box->raise();
    box->activateWindow();
}

void tell(const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return showBox(text);
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QString::fromLatin1(kTitle) << 0u << QString() << QString::fromLatin1(kTitle) << text << QStringList()
           << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [text](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // No notification server on the bus (nor one it could start).
        if (QDBusPendingReply<unsigned>(*w).isError()) showBox(text);
    });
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
