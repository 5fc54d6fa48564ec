/*
 * Stands in for the desktop in tests: each request is recorded in public fields, and answers come
 * from queues a test fills in beforehand. Window requests land in `windows`, keyed by WindowId and
 * created on first mention; tray icons live in `tray`, keyed by the icon's window and id, and
 * every tray call is also logged in order in `trayCalls`. Time is a virtual millisecond count that
 * moves only through setTimeOfDay and advance, which run the due timers in order. Menus go first
 * to the host menu and only then to the queued answers.
 */
#include "platform/desktop/fake/FakeDesktop.h"

#include <QWidget>

#include <algorithm>

#include "platform/desktop/qt/NativeWindows.h"

namespace desktop::fake {

// The day starts at 9:00:00.000, that is clockMs_ = 32,400,000.
FakeDesktop::FakeDesktop() { setTimeOfDay(9, 0, 0); }

void FakeDesktop::prepareTopLevel(WindowId w, bool skipTaskbar) {
    // operator[] makes a default WindowState on first use, so any call puts the window into the
    // record.
    auto& s = windows[w];
    s.prepared = true;
    s.skipTaskbar = skipTaskbar;
}

void FakeDesktop::setOpacity(WindowId w, double opacity) { windows[w].opacity = opacity; }

void FakeDesktop::setKeepAbove(WindowId w, bool above) {
    auto& s = windows[w];
    s.keepAbove = above;
    // Counts each call, even one that repeats the current value.
    ++s.keepAboveCalls;
}

void FakeDesktop::showWithoutActivating(WindowId id) {
    ++windows[id].shownWithoutActivating;
    // The call is counted even when no widget answers to the id.
    QWidget* w = qt::WidgetOf(id);
    if (!w) return;
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
}

void FakeDesktop::demandAttention(WindowId w) {
    ++windows[w].attentionRequests;
    raise(w);
}

void FakeDesktop::raise(WindowId w) {
    if (!stacking) return;
    // Erasing then appending puts w on top; a window not yet listed is added on top.
    std::erase(*stacking, w);
    stacking->push_back(w);
}

std::optional<std::vector<WindowId>> FakeDesktop::stackedHere(const std::vector<WindowId>& asked) {
    if (!stacking) return std::nullopt;
    std::vector<WindowId> found;
    for (WindowId w : *stacking) {
        const auto on = workspaceOf.find(w);
        // A window missing from workspaceOf counts as on the current workspace. The result keeps
        // the stacking order, lowest first, not the order of `asked`.
        const bool here = on == workspaceOf.end() || on->second == kEveryWorkspace || on->second == currentWorkspace;
        if (here && std::find(asked.begin(), asked.end(), w) != asked.end()) found.push_back(w);
    }
    return found;
}

bool FakeDesktop::onAnotherWorkspace(WindowId w) {
    const auto on = workspaceOf.find(w);
    return on != workspaceOf.end() && on->second != kEveryWorkspace && on->second != currentWorkspace;
}

void FakeDesktop::bringToCurrentWorkspace(WindowId w) {
    // A window on every workspace stays there.
    if (onAnotherWorkspace(w)) workspaceOf[w] = currentWorkspace;
}

void FakeDesktop::startSystemMove(WindowId w) { ++windows[w].systemMoves; }

void FakeDesktop::startSystemResize(WindowId w, Edges edges) {
    auto& s = windows[w];
    ++s.systemResizes;
    s.resizeEdges = edges;
}

void FakeDesktop::trayAdd(TrayKey key, const Image& icon, const std::string& tip, TraySink sink) {
    // Logged even for a key with no icon.
    trayCalls.push_back({"add", key, tip});
    // Adding an existing key replaces its icon, tip and sink.
    tray[{key.window, key.id}] = {icon, tip, std::move(sink)};
}

void FakeDesktop::trayModify(TrayKey key, const Image& icon, const std::string& tip) {
    trayCalls.push_back({"modify", key, tip});
    auto it = tray.find({key.window, key.id});
    if (it == tray.end()) return;
    it->second.icon = icon;
    it->second.tip = tip;
}

void FakeDesktop::trayDelete(TrayKey key) {
    trayCalls.push_back({"delete", key, {}});
    tray.erase({key.window, key.id});
}

void FakeDesktop::deliverTray(TrayKey key, TrayAction action) {
    auto it = tray.find({key.window, key.id});
    if (it == tray.end()) return;
    // The sink may delete the icon (Exit); keep it alive for the call.
    TraySink sink = it->second.sink;
    sink(action);
}

std::vector<MenuEntry> FakeDesktop::hostReadsMenu(TrayKey key) {
    auto it = tray.find({key.window, key.id});
    // An unknown key gives an empty menu, and hostChooses below gives false, without the host menu
    // being asked.
    if (it == tray.end()) return {};
    return hostMenu_.collect(it->second.sink);
}

bool FakeDesktop::hostChooses(TrayKey key, int index, const std::string& text) {
    auto it = tray.find({key.window, key.id});
    if (it == tray.end()) return false;
    return hostMenu_.choose(it->second.sink, index, text);
}

void FakeDesktop::setTrayHostPresent(bool present) {
    const bool cameBack = present && !trayHostPresent;
    // Only a change counts: setting the same value again tells nobody, and a loss with no icons
    // registered is not reported.
    const bool lost = !present && trayHostPresent && !tray.empty();
    // Set before the handlers run, so trayIconsShown() already reads the new value inside them.
    trayHostPresent = present;
    if (cameBack && trayShownHandler) {
        // Copied first, so a handler that replaces itself is not destroyed while it runs.
        auto handler = trayShownHandler;
        handler();
    }
    if (lost && trayLostHandler) {
        auto handler = trayLostHandler;
        handler();
    }
}

std::tm FakeDesktop::now() {
    std::tm t{};
    // Only the time of day comes from the clock; the date fields are fixed. Example: 90,000,000 ms
    // is 90,000 s, and 90,000 % 86,400 = 3,600, so it reads 1:00:00.
    const long long secondsOfDay = (clockMs_ / 1000) % 86400;
    t.tm_hour = static_cast<int>(secondsOfDay / 3600);
    t.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    t.tm_sec = static_cast<int>(secondsOfDay % 60);
    t.tm_mday = 1;
    t.tm_mon = 0;
    t.tm_year = 126;
    t.tm_isdst = 0;
    return t;
}

void FakeDesktop::setTimeOfDay(int hour, int minute, int second, int millisecond) {
    // Example: (9 h, 0 min, 0 s) gives (540 × 60) s × 1000 = 32,400,000 ms; the long long keeps
    // the product from overflowing int.
    clockMs_ = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

// The precise flag is ignored; the first tick is due one interval after the current virtual time.
TimerId FakeDesktop::startTimer(int intervalMs, bool, std::function<void()> tick) {
    const TimerId id = nextTimer_++;
    timers_[id] = {intervalMs, clockMs_ + intervalMs, std::move(tick)};
    return id;
}

void FakeDesktop::stopTimer(TimerId id) { timers_.erase(id); }

void FakeDesktop::advance(long long milliseconds) {
    const long long until = clockMs_ + milliseconds;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        if (next == timers_.end()) break;
        // The clock stands at the tick's own time while it runs, so now() inside the tick reads
        // it.
        clockMs_ = next->second.due;
        // Rescheduled before the tick, so a tick that restarts or stops its timer is not
        // overwritten afterwards. Example: a 1,000 ms timer started at 0, advance(2,500) ticks at
        // 1,000 and 2,000.
        next->second.due += next->second.interval;
        // The tick may stop or restart timers, its own included.
        std::function<void()> tick = next->second.tick;
        tick();
    }
    // The clock ends at the target even when no timer was due.
    clockMs_ = until;
}

std::optional<std::uint32_t> FakeDesktop::chooseColor(std::uint32_t initial) {
    // Recorded whether or not an answer is queued.
    colourDialogInitials.push_back(initial);
    if (colourAnswers.empty()) return std::nullopt;
    auto answer = colourAnswers.front();
    colourAnswers.pop_front();
    return answer;
}

int FakeDesktop::popupMenu(const std::vector<MenuEntry>& entries, Point at) {
    // A menu the host answers is neither recorded in menusShown nor takes a queued answer.
    if (std::optional<int> answer = hostMenu_.answer(entries)) return *answer;  // the host shows it
    menusShown.push_back({entries, at});
    if (menuAnswers.empty()) return -1;
    const std::string answer = menuAnswers.front();
    menuAnswers.pop_front();
    // The first entry whose caption matches is chosen; a separator is never chosen, and a caption
    // matching no entry dismisses the menu after using up the answer.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == answer && answer != "-") return static_cast<int>(i);
    return -1;
}

void FakeDesktop::endProgram() {
    programEnded = true;
    // Icons still registered at the end are counted; the timers are dropped, so a later advance
    // ticks nothing.
    trayIconsAtEnd = tray.size();
    timers_.clear();
}

void FakeDesktop::changeDisplay() {
    if (displayChangeHandler) displayChangeHandler();
}

}  // namespace desktop::fake
