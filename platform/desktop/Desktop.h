#pragma once
// The seam to everything outside the process: the window manager, the shell
// (notification area, panel), the pointer, the clock, the scheduler, the colour
// dialog and popup menus. QtDesktop is the real one, FakeDesktop the tests' one.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace desktop {

// The panel (taskbar) as the shell reports it: the screen edge it is docked to
// (0 left, 1 top, 2 right, 3 bottom) and its rectangle in screen pixels.
struct Panel {
    int edge = 0;
    QRect rect;
};

// The screen as the toolkit's Screen object gives it.
struct ScreenMetrics {
    float widthTwips = 0;
    float heightTwips = 0;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
};

struct MenuEntry {
    QString text;          // "-" is a separator
    bool enabled = true;
};

// Identifies one notification-area icon: its owner window and its id.
struct TrayKey {
    std::int32_t window = 0;
    std::uint32_t id = 0;
    bool operator==(const TrayKey&) const = default;
};

// What the user did to a tray icon. A click comes as its press and its
// release; a double click as the second press (LeftDoubleClick) and release.
enum class TrayAction {
    PointerMove,
    LeftDown, LeftUp, LeftDoubleClick,
    RightDown, RightUp, RightDoubleClick,
    MiddleDown, MiddleUp,
};
using TraySink = std::function<void(TrayAction)>;

using TimerId = int;

class Desktop {
public:
    virtual ~Desktop() = default;

    // Window manager. Each call takes the form's top-level native widget.
    // Before the first map: frameless, no taskbar or pager entry when asked.
    virtual void prepareTopLevel(QWidget* window, bool skipTaskbar) = 0;
    virtual void setOpacity(QWidget* window, double opacity) = 0;      // 0..1
    virtual void setKeepAbove(QWidget* window, bool above) = 0;
    virtual void showWithoutActivating(QWidget* window) = 0;
    virtual void startSystemMove(QWidget* window) = 0;
    virtual void startSystemResize(QWidget* window, Qt::Edges edges) = 0;
    virtual void releaseCapture() = 0;

    // Shell.
    virtual ScreenMetrics screen() = 0;
    virtual std::optional<Panel> panel() = 0;
    virtual void trayAdd(TrayKey key, const QImage& icon, const QString& tip, TraySink sink) = 0;
    virtual void trayModify(TrayKey key, const QImage& icon, const QString& tip) = 0;
    virtual void trayDelete(TrayKey key) = 0;

    // Pointer position in screen pixels.
    virtual QPoint pointer() = 0;

    // Local time of day.
    virtual std::tm now() = 0;

    // Scheduler: the callback runs every intervalMs until stopped. A precise
    // timer does not drift or skip under jitter.
    virtual TimerId startTimer(int intervalMs, bool precise, std::function<void()> tick) = 0;
    virtual void stopTimer(TimerId id) = 0;

    // Modal colour dialog, opened on `initial` (0x00BBGGRR); the colour chosen,
    // or nothing when cancelled.
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t initial) = 0;

    // Modal popup menu with its left edge at `at` (screen pixels); the index of
    // the entry chosen, or -1 when dismissed.
    virtual int popupMenu(const std::vector<MenuEntry>& entries, QPoint at) = 0;

    // A close of the program that it did not make itself (session end, signal):
    // the handler runs on the user-interface thread.
    virtual void onCloseRequest(std::function<void()> handler) = 0;

    // Ends the process at once; nothing runs afterwards.
    virtual void endProgram() = 0;
};

// The desktop the toolkit talks to. Set once at start (or by a test fixture).
Desktop& current();
void install(Desktop* desktop);

}  // namespace desktop
