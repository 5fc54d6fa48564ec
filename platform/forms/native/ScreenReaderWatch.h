#pragma once
// Follows the accessibility bus's status (org.a11y.Status: IsEnabled,
// ScreenReaderEnabled) and turns Qt's accessibility on when a screen reader
// appears after the program started: Qt reads that status once, at its
// start, and would stay mute to a reader started later. While none runs it
// costs one match rule on the session bus and one call at start.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace forms::native {

class ScreenReaderWatch : public QObject {
    Q_OBJECT

public:
    // Watches from now on; once per program.
    static void Start();

private Q_SLOTS:
    void statusChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    ScreenReaderWatch();
    void askStatus();
};

// Turns Qt's accessibility on now, as when the reader was there at start;
// false when it cannot (no accessibility bus to reach).
bool TurnOnAccessibility();

}  // namespace forms::native
