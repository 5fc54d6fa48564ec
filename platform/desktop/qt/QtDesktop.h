#pragma once
// The real desktop: Qt on its xcb platform. Each job has a room of its own
// (qt/): the window manager, the tray host, the scheduler, the session, the
// dialogs and menus, the screen and its panel; this class hands each call on.
#include <ctime>

#include "platform/desktop/Desktop.h"

#include "platform/desktop/qt/DisplayWatch.h"
#include "platform/desktop/qt/FirstFrame.h"
#include "platform/desktop/qt/Scheduler.h"
#include "platform/desktop/qt/Session.h"
#include "platform/desktop/qt/TrayHost.h"
#include "platform/desktop/qt/WindowKey.h"
#include "platform/desktop/qt/WindowManager.h"

namespace desktop::qt {

class QtDesktop : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    void prepareTopLevel(WindowId window, bool skipTaskbar) override;
    void setOpacity(WindowId window, double opacity) override;
    void setKeepAbove(WindowId window, bool above) override;
    void showWithoutActivating(WindowId window) override;
    void demandAttention(WindowId window) override;
    void giveFocus(WindowId window) override;
    std::optional<std::vector<WindowId>> stackedHere(const std::vector<WindowId>& windows) override;
    void showOnEveryWorkspace(WindowId window) override;
    bool onAnotherWorkspace(WindowId window) override;
    void bringToCurrentWorkspace(WindowId window) override;
    void startSystemMove(WindowId window) override;
    void startSystemResize(WindowId window, Edges edges) override;
    void releaseCapture() override;

    ScreenMetrics screen() override;
    std::optional<Panel> panel() override;
    std::vector<Rect> screens() override;
    void onDisplayChange(std::function<void()> handler) override;
    void trayAdd(TrayKey key, const Image& icon, const std::string& tip, TraySink sink) override;
    void trayModify(TrayKey key, const Image& icon, const std::string& tip) override;
    void trayDelete(TrayKey key) override;
    bool trayIconsShown() override;
    void onTrayIconsShown(std::function<void()> handler) override;
    void onTrayIconsLost(std::function<void()> handler) override;

    Point pointer() override;
    std::tm now() override;

    TimerId startTimer(int intervalMs, bool precise, std::function<void()> tick) override;
    void stopTimer(TimerId id) override;

    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
    int popupMenu(const std::vector<MenuEntry>& entries, Point at) override;

    void onWindowKey(std::function<void()> handler) override;
    void onCloseRequest(std::function<void()> handler) override;
    void endProgram() override;

    // The tooltip the icon carries (empty when there is no such icon); for tests.
    QString trayToolTip(TrayKey key) const;
    // Runs once the program's first window has been drawn (see FirstFrame).
    void afterFirstFrame(std::function<void()> task) { firstFrame_.afterDrawn(std::move(task)); }

private:
    // Torn down from the last: the tray's icons go first, the signal watch last.
    Session session_;
    FirstFrame firstFrame_;
    Scheduler scheduler_;
    WindowManager windowManager_;
    TrayHost trayHost_;
    DisplayWatch displayWatch_;
    std::time_t zoneLookedAt_ = -1;  // the second of the last look at the time zone
    WindowKey windowKey_;
    bool panelsWatchAsked_ = false;
};

}  // namespace desktop::qt
