#pragma once
// The desktop of the tests: records what the program asks for, lets a test
// answer dialogs and menus, deliver tray messages and run a virtual clock.
#include <deque>
#include <map>
#include <string>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/HostMenu.h"

namespace desktop::fake {

class FakeDesktop : public Desktop {
public:
    struct WindowState {
        bool prepared = false;
        bool skipTaskbar = false;
        std::optional<double> opacity;
        bool keepAbove = false;
        int keepAboveCalls = 0;
        int shownWithoutActivating = 0;
        int attentionRequests = 0;
        int systemMoves = 0;
        int systemResizes = 0;
        Edges resizeEdges = 0;
    };
    struct TrayIcon {
        Image icon;
        std::string tip;
        TraySink sink;
    };
    struct TrayCall {
        std::string what;   // "add", "modify", "delete"
        TrayKey key;
        std::string tip;
    };
    struct MenuShown {
        std::vector<MenuEntry> entries;
        Point at;
    };

    FakeDesktop();

    // Desktop.
    void prepareTopLevel(WindowId window, bool skipTaskbar) override;
    void setOpacity(WindowId window, double opacity) override;
    void setKeepAbove(WindowId window, bool above) override;
    void showWithoutActivating(WindowId window) override;
    void demandAttention(WindowId window) override;
    void giveFocus(WindowId window) override { raise(window); }
    std::optional<std::vector<WindowId>> stackedHere(const std::vector<WindowId>& windows) override;
    void showOnEveryWorkspace(WindowId window) override { workspaceOf[window] = kEveryWorkspace; }
    bool onAnotherWorkspace(WindowId window) override;
    void bringToCurrentWorkspace(WindowId window) override;
    void startSystemMove(WindowId window) override;
    void startSystemResize(WindowId window, Edges edges) override;
    void releaseCapture() override { ++releaseCaptures; }
    ScreenMetrics screen() override { return screenMetrics; }
    std::optional<Panel> panel() override { return panelInfo; }
    std::vector<Rect> screens() override { return screenRects; }
    void onDisplayChange(std::function<void()> handler) override { displayChangeHandler = std::move(handler); }
    void trayAdd(TrayKey key, const Image& icon, const std::string& tip, TraySink sink) override;
    void trayModify(TrayKey key, const Image& icon, const std::string& tip) override;
    void trayDelete(TrayKey key) override;
    bool trayIconsShown() override { return trayHostPresent || tray.empty(); }
    void onTrayIconsShown(std::function<void()> handler) override { trayShownHandler = std::move(handler); }
    void onTrayIconsLost(std::function<void()> handler) override { trayLostHandler = std::move(handler); }
    Point pointer() override { return pointerPos; }
    std::tm now() override;
    TimerId startTimer(int intervalMs, bool precise, std::function<void()> tick) override;
    void stopTimer(TimerId id) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
    int popupMenu(const std::vector<MenuEntry>& entries, Point at) override;
    void onWindowKey(std::function<void()> handler) override { windowKeyHandler = std::move(handler); }
    void onCloseRequest(std::function<void()> handler) override { closeHandler = std::move(handler); }
    void endProgram() override;

    // What was asked.
    WindowState& window(WindowId w) { return windows[w]; }
    std::map<WindowId, WindowState> windows;
    std::map<std::pair<std::int32_t, std::uint32_t>, TrayIcon> tray;
    std::vector<TrayCall> trayCalls;
    std::vector<std::uint32_t> colourDialogInitials;
    std::vector<MenuShown> menusShown;
    int releaseCaptures = 0;
    bool programEnded = false;
    std::size_t trayIconsAtEnd = 0;

    // What the outside world answers.
    // The window manager's stacking, the lowest first, when it publishes one;
    // a window given the focus or asking for attention goes to the top.
    std::optional<std::vector<WindowId>> stacking;
    void raise(WindowId window);
    // The workspace the user is on, and each window's (a window not named is
    // on the current one; kEveryWorkspace is on all).
    static constexpr int kEveryWorkspace = -1;
    int currentWorkspace = 0;
    std::map<WindowId, int> workspaceOf;
    ScreenMetrics screenMetrics{15360, 11520, 15, 15};
    std::optional<Panel> panelInfo;
    // Root pixels, the primary first; empty: one screen at 0, 0.
    std::vector<Rect> screenRects;
    std::function<void()> displayChangeHandler;
    // The screens or the panel changed, as set above: the program hears of it.
    void changeDisplay();
    Point pointerPos{500, 400};
    // Each colour dialog takes the next answer: a colour, or nothing for cancel.
    // With no answer queued the dialog is cancelled.
    std::deque<std::optional<std::uint32_t>> colourAnswers;
    // Each popup menu takes the next answer: the caption to choose, or "" to dismiss.
    std::deque<std::string> menuAnswers;
    std::function<void()> closeHandler;
    std::function<void()> windowKeyHandler;
    // The user presses the program's window key.
    void pressWindowKey() {
        if (windowKeyHandler) windowKeyHandler();
    }

    // The user acts on an icon.
    void deliverTray(TrayKey key, TrayAction action);
    bool trayHas(TrayKey key) const { return tray.count({key.window, key.id}) > 0; }

    // A status-notifier host that draws the icon's menu itself: it reads the
    // entries, and later asks for the one at `index` (still reading `text`).
    std::vector<MenuEntry> hostReadsMenu(TrayKey key);
    bool hostChooses(TrayKey key, int index, const std::string& text);

    // Whether a notification area shows the icons; a change to true tells the
    // program, and so does a change to false while icons are shown (as the
    // real desktop does once the area has stayed away a few seconds).
    bool trayHostPresent = true;
    void setTrayHostPresent(bool present);
    std::function<void()> trayShownHandler;
    std::function<void()> trayLostHandler;

    // Virtual clock: milliseconds since the start of the fake day.
    void setTimeOfDay(int hour, int minute, int second, int millisecond = 0);
    void advance(long long milliseconds);
    long long clockMs() const { return clockMs_; }
    std::size_t runningTimers() const { return timers_.size(); }

private:
    struct FakeTimer {
        int interval;
        long long due;
        std::function<void()> tick;
    };
    HostMenu hostMenu_;
    std::map<TimerId, FakeTimer> timers_;
    TimerId nextTimer_ = 1;
    long long clockMs_ = 0;
};

}  // namespace desktop::fake
