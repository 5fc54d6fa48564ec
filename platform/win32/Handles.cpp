/*
 * Keeps the window, icon and menu tables in the current CallState and hands out handles for all
 * three kinds from one shared counter, so no two handles of any kind are ever equal. A window's
 * system menu is made on first request and recorded both on the window and in the menu table,
 * which is why UnregisterWindow drops both. Lookups of an unknown handle give 0 or nullptr.
 */
#include "platform/win32/Handles.h"

#include "platform/win32/CallState.h"

namespace win32 {

namespace {

CallState& T() { return Current(); }

// Handles are multiples of four, as the shell's are, and never reused.
std::int32_t NextHandle() { return T().lastHandle += 4; }

}  // namespace

std::int32_t RegisterWindow(WindowTarget* target) {
    const std::int32_t h = NextHandle();
    T().windows[h].target = target;
    return h;
}

void UnregisterWindow(std::int32_t hWnd) {
    auto it = T().windows.find(hWnd);
    if (it == T().windows.end()) return;
    // A systemMenu of 0 means none was made. Otherwise its reverse entry goes too, so WindowOfMenu
    // then gives 0 for that menu.
    if (it->second.systemMenu) T().menus.erase(it->second.systemMenu);
    T().windows.erase(it);
}

WindowTarget* FindWindowTarget(std::int32_t hWnd) {
    auto it = T().windows.find(hWnd);
    return it == T().windows.end() ? nullptr : it->second.target;
}

std::int32_t ExStyleOf(std::int32_t hWnd) {
    auto it = T().windows.find(hWnd);
    return it == T().windows.end() ? 0 : it->second.exStyle;
}

void SetExStyleOf(std::int32_t hWnd, std::int32_t bits) {
    auto it = T().windows.find(hWnd);
    if (it != T().windows.end()) it->second.exStyle = bits;
}

std::int32_t RegisterIcon(const desktop::Image& image) {
    const std::int32_t h = NextHandle();
    T().icons[h] = image;
    return h;
}

void UnregisterIcon(std::int32_t hIcon) { T().icons.erase(hIcon); }

const desktop::Image* FindIcon(std::int32_t hIcon) {
    auto it = T().icons.find(hIcon);
    return it == T().icons.end() ? nullptr : &it->second;
}

std::int32_t SystemMenuOf(std::int32_t hWnd) {
    auto it = T().windows.find(hWnd);
    if (it == T().windows.end()) return 0;
    // Made on the first request only. If the last handle given out was 8, the first call gives
    // menu 12 and every later call for that window gives 12 again.
    if (!it->second.systemMenu) {
        it->second.systemMenu = NextHandle();
        T().menus[it->second.systemMenu] = hWnd;
    }
    return it->second.systemMenu;
}

std::int32_t WindowOfMenu(std::int32_t hMenu) {
    auto it = T().menus.find(hMenu);
    return it == T().menus.end() ? 0 : it->second;
}

}  // namespace win32
