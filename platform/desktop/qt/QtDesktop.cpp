#include "platform/desktop/qt/QtDesktop.h"

#include <QCursor>

#include <algorithm>
#include <ctime>

#include "platform/desktop/qt/DialogsAndMenus.h"
#include "platform/desktop/qt/Ewmh.h"
#include "platform/desktop/qt/NativeWindows.h"
#include "platform/desktop/qt/ScreenAndPanel.h"
#include "platform/desktop/qt/TypeConversions.h"
#include "platform/desktop/qt/Workspaces.h"

namespace desktop::qt {

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

// Each window call is for a top-level widget of the toolkit; an id that names
// none is ignored.
void QtDesktop::prepareTopLevel(WindowId window, bool skipTaskbar) {
    QWidget* w = qt::WidgetOf(window);
    if (!w) return;
    windowManager_.prepareTopLevel(w, skipTaskbar);
    trayHost_.watchFirstExposure(w);
    firstFrame_.watch(w);
}

void QtDesktop::setOpacity(WindowId window, double opacity) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.setOpacity(w, opacity);
}

void QtDesktop::setKeepAbove(WindowId window, bool above) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.setKeepAbove(w, above);
}

void QtDesktop::showWithoutActivating(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.showWithoutActivating(w);
}

void QtDesktop::giveFocus(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.giveFocus(w);
}

std::optional<std::vector<WindowId>> QtDesktop::stackedHere(const std::vector<WindowId>& windows) {
    xcb_connection_t* c = ewmh::xcb();
    if (!c) return std::nullopt;
    std::vector<xcb_window_t> natives;
    for (WindowId id : windows) {
        QWidget* w = qt::WidgetOf(id);
        natives.push_back(w && w->testAttribute(Qt::WA_WState_Created) ? xcb_window_t(w->winId())
                                                                       : xcb_window_t(XCB_WINDOW_NONE));
    }
    const auto stacked = workspaces::stackedHere(c, natives);
    if (!stacked) return std::nullopt;
    std::vector<WindowId> found;
    for (xcb_window_t x : *stacked)
        found.push_back(windows[std::size_t(std::find(natives.begin(), natives.end(), x) - natives.begin())]);
    return found;
}

void QtDesktop::showOnEveryWorkspace(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.showOnEveryWorkspace(w);
}

bool QtDesktop::onAnotherWorkspace(WindowId window) {
    QWidget* w = qt::WidgetOf(window);
    return w && windowManager_.onAnotherWorkspace(w);
}

void QtDesktop::bringToCurrentWorkspace(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.bringToCurrentWorkspace(w);
}

void QtDesktop::demandAttention(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.demandAttention(w);
}

void QtDesktop::startSystemMove(WindowId window) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.startSystemMove(w);
}

void QtDesktop::startSystemResize(WindowId window, Edges edges) {
    if (QWidget* w = qt::WidgetOf(window)) windowManager_.startSystemResize(w, qt::ToQtEdges(edges));
}

void QtDesktop::releaseCapture() { windowManager_.releaseCapture(); }

ScreenMetrics QtDesktop::screen() { return qt::screenMetrics(); }
std::optional<Panel> QtDesktop::panel() { return qt::panel(); }
std::vector<Rect> QtDesktop::screens() { return qt::screens(); }
void QtDesktop::onDisplayChange(std::function<void()> handler) {
    const bool watching = bool(handler);
    displayWatch_.onChange(std::move(handler));
    // Qt's screen signals from now on; the panels' X events (a connection of
    // the watch's own, a look at every top-level window) after the first frame.
    if (watching && !panelsWatchAsked_) {
        panelsWatchAsked_ = true;
        firstFrame_.afterDrawn([this] { displayWatch_.watchPanels(); });
    }
}

void QtDesktop::trayAdd(TrayKey key, const Image& icon, const std::string& tip, TraySink sink) {
    trayHost_.add(key, qt::ToQImage(icon), QString::fromStdString(tip), std::move(sink));
}

void QtDesktop::trayModify(TrayKey key, const Image& icon, const std::string& tip) {
    trayHost_.modify(key, qt::ToQImage(icon), QString::fromStdString(tip));
}

void QtDesktop::trayDelete(TrayKey key) { trayHost_.remove(key); }
QString QtDesktop::trayToolTip(TrayKey key) const { return trayHost_.toolTip(key); }
bool QtDesktop::trayIconsShown() { return trayHost_.iconsShown(); }
void QtDesktop::onTrayIconsShown(std::function<void()> handler) { trayHost_.onIconsShown(std::move(handler)); }
void QtDesktop::onTrayIconsLost(std::function<void()> handler) { trayHost_.onIconsLost(std::move(handler)); }

Point QtDesktop::pointer() { return qt::FromQPoint(QCursor::pos()); }

std::tm QtDesktop::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r keeps the zone it first read; tzset looks again (with no TZ
    // set, one stat of /etc/localtime, read anew only when it was replaced),
    // so that a change of the system's time zone is followed from this tick
    // on. Once a second is enough, however many notes tick in it.
    if (t != zoneLookedAt_) {
        zoneLookedAt_ = t;
        tzset();
    }
    localtime_r(&t, &local);
    return local;
}

TimerId QtDesktop::startTimer(int intervalMs, bool precise, std::function<void()> tick) {
    return scheduler_.start(intervalMs, precise, std::move(tick));
}
void QtDesktop::stopTimer(TimerId id) { scheduler_.stop(id); }

std::optional<std::uint32_t> QtDesktop::chooseColor(std::uint32_t initial) {
    return qt::chooseColor(initial, [this](QWidget* owner) { windowManager_.holdFocus(owner); });
}
int QtDesktop::popupMenu(const std::vector<MenuEntry>& entries, Point at) {
    // Where the right-click route from TrayIconHost::deliver ends: a status-notifier
    // host shows this menu itself.
    if (std::optional<int> answer = trayHost_.hostMenu().answer(entries)) return *answer;
    return qt::popupMenu(entries, qt::ToQPoint(at));
}

// Taking the key asks the server five times: after the first frame, which a
// key pressed before it could not have reached anyway.
void QtDesktop::onWindowKey(std::function<void()> handler) {
    firstFrame_.afterDrawn(
        [this, handler = std::move(handler)]() mutable { windowKey_.onPressed(std::move(handler)); });
}

void QtDesktop::onCloseRequest(std::function<void()> handler) {
    // Nobody to ask: end as the signal would, icons removed.
    if (!handler) handler = [this] { endProgram(); };
    session_.onCloseRequest(std::move(handler));
}

void QtDesktop::endProgram() {
    session_.endProgram([this] { trayHost_.hideAll(); });
}

}  // namespace desktop::qt
