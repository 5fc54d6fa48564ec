#include "platform/win32/Calls.h"

#include <map>
#include <set>
#include <string>

#include "platform/desktop/Desktop.h"
#include "platform/errors/Errors.h"
#include "platform/win32/CallState.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WindowMessages.h"

namespace win32 {

namespace {

std::set<std::string>& Missing() { return Current().missingEntryPoints; }

// A declared call whose entry point is missing cannot be made at all.
void Require(const char* name) {
    if (Missing().count(name)) errors::Raise(errors::errEntryPointMissing);
}

// A window of the toolkit that shows on the screen.
bool IsDrawnWindow(Long hWnd) {
    WindowTarget* t = FindWindowTarget(hWnd);
    return t && t->Drawn();
}

// The tip as the shell shows it: up to its NUL.
std::string TipText(const std::u16string& tip) { return Utf8(tip.substr(0, tip.find(u'\0'))); }

// The shell keeps showing the last picture it was given for an icon when a
// later record names a picture that is gone.
desktop::Image IconImage(const desktop::TrayKey& key, Long hIcon) {
    desktop::Image& last = Current().lastShownIcons[{key.window, key.id}];
    if (const desktop::Image* image = FindIcon(hIcon)) last = *image;
    else if (hIcon == 0) last = desktop::Image();
    return last;
}

// What the shell does with a click on an icon: the icon's callback message to
// its window, the icon's id in wParam, the mouse message in lParam.
struct NotifyIconCallback {
    Long hWnd, message, id;
    void operator()(desktop::TrayAction action) const {
        if (WindowTarget* target = FindWindowTarget(hWnd)) DeliverMessage(*target, message, id, MouseMessageOf(action));
    }
};

// The system menu's entries and the commands they send.
struct SystemMenuEntry {
    const char* text;
    Long command;
};
constexpr SystemMenuEntry kSystemMenu[] = {
    {"Restore", SC_RESTORE},   {"Move", SC_MOVE}, {"Size", SC_SIZE},
    {"Minimize", SC_MINIMIZE}, {"-", 0},          {"Close", SC_CLOSE},
};

}  // namespace

void SetEntryPointAvailable(const char* name, bool available) {
    if (available) Missing().erase(name);
    else Missing().insert(name);
}

Long SetWindowPos(Long hWnd, Long hWndInsertAfter, Long, Long, Long, Long, Long wFlags) {
    Require("SetWindowPos");
    WindowTarget* target = FindWindowTarget(hWnd);
    if (!target || !target->Drawn()) return 0;
    if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)
        desktop::current().setKeepAbove(hWnd, hWndInsertAfter == HWND_TOPMOST);
    if (wFlags & SWP_SHOWWINDOW) target->ShowNoActivate();
    return 1;
}

Long ReleaseCapture() {
    Require("ReleaseCapture");
    desktop::current().releaseCapture();
    return 1;
}

Long SendMessageA(Long hWnd, Long wMsg, Long wParam, Long& lParam) {
    Require("SendMessageA");
    if (WindowTarget* target = FindWindowTarget(hWnd)) DeliverMessage(*target, wMsg, wParam, lParam);
    return 0;
}

Long GetWindowLongA(Long hWnd, Long nIndex) {
    Require("GetWindowLongA");
    return nIndex == GWL_EXSTYLE ? ExStyleOf(hWnd) : 0;
}

Long SetWindowLongA(Long hWnd, Long nIndex, Long dwNewLong) {
    Require("SetWindowLongA");
    if (nIndex != GWL_EXSTYLE || !FindWindowTarget(hWnd)) return 0;
    const Long old = ExStyleOf(hWnd);
    SetExStyleOf(hWnd, dwNewLong);
    return old;
}

Long SetLayeredWindowAttributes(Long hWnd, Long, std::uint8_t bAlpha, Long dwFlags) {
    Require("SetLayeredWindowAttributes");
    if (!IsDrawnWindow(hWnd) || !(ExStyleOf(hWnd) & WS_EX_LAYERED)) return 0;
    if (dwFlags & LWA_ALPHA) desktop::current().setOpacity(hWnd, bAlpha / 255.0);
    return 1;
}

Long GetCursorPos(POINTAPI& lpPoint) {
    Require("GetCursorPos");
    // Screen positions count from the primary screen's top-left.
    const desktop::Point p = desktop::current().pointer(), origin = desktop::PrimaryOrigin();
    lpPoint.x = p.x - origin.x;
    lpPoint.y = p.y - origin.y;
    return 1;
}

Long GetSystemMenu(Long hWnd, Long) {
    Require("GetSystemMenu");
    return SystemMenuOf(hWnd);
}

Long TrackPopupMenu(Long hMenu, Long, Long x, Long y, Long, Long hWnd, const RECT*) {
    Require("TrackPopupMenu");
    if (!WindowOfMenu(hMenu)) return 0;
    std::vector<desktop::MenuEntry> entries;
    for (const auto& e : kSystemMenu) entries.push_back({e.text, true});
    const desktop::Point origin = desktop::PrimaryOrigin();
    const int chosen = desktop::current().popupMenu(entries, desktop::Point{x + origin.x, y + origin.y});
    if (chosen < 0 || !kSystemMenu[chosen].command) return 0;
    // The command goes to the window the menu was tracked for.
    if (WindowTarget* target = FindWindowTarget(hWnd))
        DeliverMessage(*target, WM_SYSCOMMAND, kSystemMenu[chosen].command, 0);
    return 1;
}

Long SHAppBarMessage(Long dwMessage, APPBARDATA& pData) {
    Require("SHAppBarMessage");
    if (dwMessage != ABM_GETTASKBARPOS) return 0;
    AppBarBytes bytes = Encode(pData);
    APPBARDATA answer = DecodeAppBar(bytes);
    if (auto panel = desktop::current().panel()) {
        const desktop::Point o = desktop::PrimaryOrigin();
        const desktop::Rect& r = panel->rect;
        answer.uEdge = panel->edge;
        answer.rc = {r.left - o.x, r.top - o.y, r.right() + 1 - o.x, r.bottom() + 1 - o.y};
    }
    pData = DecodeAppBar(Encode(answer));
    return 1;
}

Long Shell_NotifyIconA(Long dwMessage, NOTIFYICONDATA& pnid) {
    Require("Shell_NotifyIconA");
    // What crosses to the shell is the 88-byte record; the held one is read back from it.
    const NotifyIconBytes bytes = Encode(pnid);
    const NOTIFYICONDATA sent = DecodeNotifyIcon(bytes);
    pnid = sent;
    auto& desk = desktop::current();
    const desktop::TrayKey key{sent.hWnd, static_cast<std::uint32_t>(sent.uID)};
    switch (dwMessage) {
        case NIM_ADD: {
            desk.trayAdd(key, IconImage(key, sent.hIcon), TipText(sent.szTip),
                         NotifyIconCallback{sent.hWnd, sent.uCallbackMessage, sent.uID});
            return 1;
        }
        case NIM_MODIFY: desk.trayModify(key, IconImage(key, sent.hIcon), TipText(sent.szTip)); return 1;
        case NIM_DELETE: desk.trayDelete(key); return 1;
        default: return 0;
    }
}

}  // namespace win32
