#pragma once
// The real desktop: Qt on its xcb platform, with the window-manager hints that
// Qt has no API for written straight to the X server.
#include "platform/desktop/Desktop.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QSystemTrayIcon;
class QTimer;

namespace desktop { class SizeHold; }

namespace desktop {

class QtDesktop : public QObject, public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    void prepareTopLevel(QWidget* window, bool skipTaskbar) override;
    void setOpacity(QWidget* window, double opacity) override;
    void setKeepAbove(QWidget* window, bool above) override;
    void showWithoutActivating(QWidget* window) override;
    void startSystemMove(QWidget* window) override;
    void startSystemResize(QWidget* window, Qt::Edges edges) override;
    void releaseCapture() override;

    ScreenMetrics screen() override;
    std::optional<Panel> panel() override;
    void trayAdd(TrayKey key, const QImage& icon, const QString& tip, TrayMessageSink sink) override;
    void trayModify(TrayKey key, const QImage& icon, const QString& tip) override;
    void trayDelete(TrayKey key) override;

    QPoint pointer() override;
    std::tm now() override;

    TimerId startTimer(int intervalMs, bool precise, std::function<void()> tick) override;
    void stopTimer(TimerId id) override;

    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
    int popupMenu(const std::vector<MenuEntry>& entries, QPoint at) override;

    void onCloseRequest(std::function<void()> handler) override;
    void endProgram() override;

    // The icon's place on the screen as the panel shows it (empty when not
    // docked); for tests that click it.
    QRect trayGeometry(TrayKey key) const;
    // The tooltip the icon carries (empty when there is no such icon); for tests.
    QString trayToolTip(TrayKey key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What we asked of the window manager for one window, re-applied whenever
    // the window is mapped again or its native window is recreated.
    struct WindowHints {
        bool skipTaskbar = false;
        std::optional<bool> above;
        std::optional<double> opacity;
    };
    struct TrayEntry {
        QSystemTrayIcon* icon = nullptr;
        TrayMessageSink sink;
        bool docked = false;  // shown in the panel, or on its way
    };
    // Our own move or resize, when the window manager will not do it.
    struct Drag {
        QPointer<QWidget> window;
        Qt::Edges edges;          // empty: a move
        QPoint startPointer;
        QRect startGeometry;      // frame position and client size
    };

    WindowHints& hintsFor(QWidget* window);
    void applyHints(QWidget* window, bool beforeMap);
    void startOwnDrag(QWidget* window, Qt::Edges edges);
    void followDrag();
    void endDrag();
    void deliverTray(TrayKey key, std::initializer_list<int> messages);
    void dockIcons();
    void runCloseHandler();

    QHash<QWidget*, WindowHints> hints_;
    SizeHold* sizeHold_;  // fixed size until the window manager has taken the window
    std::map<std::pair<std::int32_t, std::uint32_t>, TrayEntry> tray_;
    bool windowExposed_ = false;  // a window has been drawn, or icons waited long enough
    bool dockQueued_ = false;
    QTimer* dockFallback_ = nullptr;
    std::map<TimerId, QPointer<QTimer>> timers_;
    TimerId lastTimerId_ = 0;
    std::optional<Drag> drag_;
    std::optional<QPoint> leftPress_;  // where the left button last went down, on the screen
    std::function<void()> closeHandler_;
    QSocketNotifier* signalNotifier_ = nullptr;
};

}  // namespace desktop
