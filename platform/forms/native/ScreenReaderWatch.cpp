/*
 * Watches the accessibility bus's status over the session D-Bus and turns Qt's accessibility on
 * once that status reports it enabled. Start makes a single watcher, owned by the application
 * object, subscribes it to the bus object's PropertiesChanged signal and asks once for the current
 * status with GetAll. The reply and every later signal both pass through Enabled and TurnOnIf.
 * TurnOnAccessibility reaches Qt's accessibility bridge through the private platform integration
 * and calls its enabledChanged(true) slot directly.
 */
#include "platform/forms/native/ScreenReaderWatch.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMetaObject>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace forms::native {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Either key being true is enough. A key absent from the map reads as false, so a
// PropertiesChanged that carries only one key is judged by that key alone.
bool Enabled(const QVariantMap& status) {
    return status.value(QStringLiteral("IsEnabled")).toBool() ||
           status.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}

// Only ever turns accessibility on; a status going false leaves it as it is.
void TurnOnIf(bool enabled) {
    if (enabled && !QAccessible::isActive()) TurnOnAccessibility();
}

}  // namespace

bool TurnOnAccessibility() {
    if (QAccessible::isActive()) return true;
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    // The bridge is reached through the platform integration's accessibility object, and only a
    // QObject has slots that can be invoked by name.
    auto* bridge = dynamic_cast<QObject*>(integration ? integration->accessibility() : nullptr);
    // Qt's bridge keeps its own connection to the accessibility bus, named
    // "a11y": made at start when the bus was announced, though Qt stayed
    // quiet. Without it there is nothing to speak on.
    if (!bridge || bridge->metaObject()->indexOfSlot("enabledChanged(bool)") < 0) return false;
    // Looks up the connection already made under that name rather than opening a new one.
    if (!QDBusConnection(QStringLiteral("a11y")).isConnected()) return false;
    // A direct connection runs the slot now, so isActive can be checked on the next line.
    QMetaObject::invokeMethod(bridge, "enabledChanged", Qt::DirectConnection, Q_ARG(bool, true));
    return QAccessible::isActive();
}

ScreenReaderWatch::ScreenReaderWatch() : QObject(QCoreApplication::instance()) {}

void ScreenReaderWatch::Start() {
    static bool started = false;
    // The flag is set before the bus is checked, so a session bus that is not connected is not
    // tried again. The watcher needs the application object as its parent.
    if (started || !QCoreApplication::instance()) return;
    started = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watch = new ScreenReaderWatch();
    // QDBusConnection::connect takes the slot by its signature string, which must match the
    // private slot's parameters.
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), watch,
                SLOT(statusChanged(QString, QVariantMap, QStringList)));
    watch->askStatus();
}

void ScreenReaderWatch::askStatus() {
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    get << kStatus;
    // No bus launcher yet: asking would start one; it announces itself once it runs.
    get.setAutoStartService(false);
    // The call is asynchronous, so Start does not block on the bus; the watcher is a child of this
    // object.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QVariantMap> reply = *call;
        if (!reply.isError()) TurnOnIf(Enabled(reply.value()));
        // Deleted later because the watcher is still emitting its finished signal.
        call->deleteLater();
    });
}

void ScreenReaderWatch::statusChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // The signal also fires for other interfaces on the same path; only the status interface
    // counts.
    if (interface == kStatus) TurnOnIf(Enabled(changed));
}

}  // namespace forms::native
