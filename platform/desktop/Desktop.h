#pragma once
// The seam to everything outside the process: the window manager, the shell
// (notification area, panel), the pointer, the clock, the scheduler, the colour
// dialog and popup menus. QtDesktop is the real one, FakeDesktop the tests' one.
// Plain types only: a window is named by its window handle, texts are UTF-8.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// A top-level window, by the handle the toolkit gave it.
using WindowId = std::int32_t;

// Screen pixels.
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    bool operator==(const Rect&) const = default;
};

// The edges a resize pulls, as a mask; none is a move.
enum Edge : unsigned { LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8 };
using Edges = unsigned;

// A picture for the shell: 32-bit ARGB pixels, row by row. Empty: no picture.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Image&) const = default;
};

// The panel (taskbar) as the shell reports it: the screen edge it is docked to
// (0 left, 1 top, 2 right, 3 bottom) and its rectangle in screen pixels.
struct Panel {
    int edge = 0;
    Rect rect;
};

// The screen as the toolkit's Screen object gives it.
struct ScreenMetrics {
    float widthTwips = 0;
    float heightTwips = 0;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
};

struct MenuEntry {
    std::string text;      // "-" is a separator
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
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    MiddleDown,
    MiddleUp,
};
using TraySink = std::function<void(TrayAction)>;

using TimerId = int;

class Desktop {
public:
    virtual ~Desktop() = default;

    // Window manager, for the toolkit's top-level windows.
    // Before the first map: frameless, no taskbar or pager entry when asked.
    virtual void prepareTopLevel(WindowId window, bool skipTaskbar) = 0;
    virtual void setOpacity(WindowId window, double opacity) = 0;      // 0..1
    virtual void setKeepAbove(WindowId window, bool above) = 0;
    virtual void showWithoutActivating(WindowId window) = 0;
    // A window that showed itself asks for the user's attention without
    // taking the focus: it is raised above the window the user works in,
    // the window manager marks it, assistive technology is told.
    // Activating the window ends the request.
    virtual void demandAttention(WindowId window) = 0;
    // After the toolkit's own activation of the window, at the user's command:
    // for a window manager that turns a program's activation into no more
    // than an urgency hint, or that falls back late to a focus of its own.
    virtual void giveFocus(WindowId window) { (void)window; }
    // The window is on every workspace, as a panel is: from now on and at
    // each map again.
    virtual void showOnEveryWorkspace(WindowId window) { (void)window; }
    // Whether the window manager keeps the window on a workspace the user is
    // not on: it may mark such a window iconic, which is no minimize.
    virtual bool onAnotherWorkspace(WindowId window) {
        (void)window;
        return false;
    }
    // The window, about to be shown, is mapped on the workspace the user is
    // on (a window manager may keep the one it was on before).
    virtual void bringToCurrentWorkspace(WindowId window) { (void)window; }
    // Of the given windows, those on the workspace the user is on, as the
    // window manager stacks them, the lowest first; nothing where it does not
    // say (the caller then keeps an order of its own).
    virtual std::optional<std::vector<WindowId>> stackedHere(const std::vector<WindowId>& windows) {
        (void)windows;
        return std::nullopt;
    }
    virtual void startSystemMove(WindowId window) = 0;
    virtual void startSystemResize(WindowId window, Edges edges) = 0;
    virtual void releaseCapture() = 0;

    // Shell.
    // The primary screen; the panel beside its bottom-right corner, in root
    // pixels. Every position the toolkit gives counts from the primary's
    // top-left (the first of screens()).
    virtual ScreenMetrics screen() = 0;
    virtual std::optional<Panel> panel() = 0;
    // Every screen's rectangle in root pixels, the primary first; empty when
    // there is one screen at 0, 0 of the size screen() gives.
    virtual std::vector<Rect> screens() { return {}; }
    // Runs when screens come, go or change size, another becomes the primary,
    // or the panels change what they keep of the primary.
    virtual void onDisplayChange(std::function<void()> handler) { (void)handler; }
    virtual void trayAdd(TrayKey key, const Image& icon, const std::string& tip, TraySink sink) = 0;
    virtual void trayModify(TrayKey key, const Image& icon, const std::string& tip) = 0;
    virtual void trayDelete(TrayKey key) = 0;
    // False while an icon waits for a notification area to show it (there is
    // none yet); true again once one does, or when there is no icon.
    virtual bool trayIconsShown() { return true; }
    // Runs each time icons that waited are shown.
    virtual void onTrayIconsShown(std::function<void()> handler) { (void)handler; }
    // Runs when shown icons have had no notification area for a few seconds
    // (the panel went away and did not come back).
    virtual void onTrayIconsLost(std::function<void()> handler) { (void)handler; }

    // Pointer position in screen pixels.
    virtual Point pointer() = 0;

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
    virtual int popupMenu(const std::vector<MenuEntry>& entries, Point at) = 0;

    // The program's window key, pressed wherever the focus is: the handler
    // runs on the user-interface thread. A desktop without one never runs it.
    virtual void onWindowKey(std::function<void()> handler) { (void)handler; }

    // A close of the program that it did not make itself (session end, signal):
    // the handler runs on the user-interface thread.
    virtual void onCloseRequest(std::function<void()> handler) = 0;

    // Ends the process at once; nothing runs afterwards.
    virtual void endProgram() = 0;
};

// What a running toolkit installs, once, while it lives: the desktop it talks
// to, and (in the types of the layers above, which derive from this) the state
// they keep beside it. Made by the start-up or a test's fixture.
struct Installation {
    explicit Installation(Desktop& d) : desktop(d) {}
    virtual ~Installation() = default;
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
    Desktop& desktop;
};
void install(Installation* installation);
Installation* installed();

// The installed desktop; there must be one.
Desktop& current();

// The primary screen's top-left in root pixels: where the toolkit's
// positions count from.
Point PrimaryOrigin();

}  // namespace desktop
