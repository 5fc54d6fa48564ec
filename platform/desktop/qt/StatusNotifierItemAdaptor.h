#pragma once
// The org.kde.StatusNotifierItem interface of one item: what a host reads
// (the picture, the tooltip, where the menu is) and the clicks it reports.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>

#include "platform/desktop/qt/StatusNotifierTypes.h"

namespace desktop::qt {
class StatusNotifierItem;
}

namespace desktop::qt::sni {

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
    Q_PROPERTY(QList<desktop::qt::sni::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QList<desktop::qt::sni::Pixmap> OverlayIconPixmap READ none)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(QList<desktop::qt::sni::Pixmap> AttentionIconPixmap READ none)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(desktop::qt::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    ItemAdaptor(QObject* object, StatusNotifierItem* owner) : QDBusAbstractAdaptor(object), owner_(owner) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    // Id is stable between sessions (the program's name); Title is what a
    // person reads.
    QString id() const;
    QString title() const;
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    Pixmaps iconPixmap() const;
    Pixmaps none() const { return {}; }
    ToolTip toolTip() const;
    // Left and middle clicks are the program's; only the menu is the host's.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public slots:
    void Activate(int, int);
    void SecondaryActivate(int, int);
    void ContextMenu(int, int);
    void Scroll(int, const QString&) {}
    // Newer hosts (Plasma 6, GNOME's AppIndicator extension) hand over a
    // Wayland activation token before Activate or the menu. The program's
    // windows are X11 ones, raised by the window manager without it; the
    // call is answered so that the host is not told of an error.
    void ProvideXdgActivationToken(const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewMenu();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* owner_;
};

}  // namespace desktop::qt::sni
