#pragma once
// The user32 and shell32 calls the program makes, in our own words.
// Each acts on our desktop as the house design maps it; none raises an error
// once made, but a call whose entry point is missing raises errEntryPointMissing.
#include <cstdint>

#include "platform/win32/Records.h"

namespace win32 {

using Long = std::int32_t;

constexpr Long HWND_TOPMOST = -1;
constexpr Long HWND_NOTOPMOST = -2;
constexpr Long SWP_NOSIZE = 0x01;
constexpr Long SWP_NOMOVE = 0x02;
constexpr Long SWP_NOACTIVATE = 0x10;
constexpr Long SWP_SHOWWINDOW = 0x40;

constexpr Long GWL_EXSTYLE = -20;
constexpr Long WS_EX_LAYERED = 0x80000;
constexpr Long LWA_ALPHA = 2;

constexpr Long WM_MOUSEMOVE = 0x200;
constexpr Long WM_NCLBUTTONDOWN = 0xA1;
constexpr Long WM_SYSCOMMAND = 0x112;
constexpr Long HTCAPTION = 2;
constexpr Long HTBOTTOMRIGHT = 17;

constexpr Long SC_SIZE = 0xF000;
constexpr Long SC_MOVE = 0xF010;
constexpr Long SC_MINIMIZE = 0xF020;
constexpr Long SC_CLOSE = 0xF060;
constexpr Long SC_RESTORE = 0xF120;

constexpr Long ABM_GETTASKBARPOS = 5;
constexpr Long ABE_LEFT = 0, ABE_TOP = 1, ABE_RIGHT = 2, ABE_BOTTOM = 3;

constexpr Long NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr Long NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;

constexpr Long TPM_RIGHTBUTTON = 0x2;
constexpr Long TPM_LEFTALIGN = 0x0;

// user32
Long SetWindowPos(Long hWnd, Long hWndInsertAfter, Long X, Long Y, Long cx, Long cy, Long wFlags);
Long ReleaseCapture();
Long SendMessageA(Long hWnd, Long wMsg, Long wParam, Long& lParam);
Long GetWindowLongA(Long hWnd, Long nIndex);
Long SetWindowLongA(Long hWnd, Long nIndex, Long dwNewLong);
Long SetLayeredWindowAttributes(Long hWnd, Long crKey, std::uint8_t bAlpha, Long dwFlags);
Long GetCursorPos(POINTAPI& lpPoint);
Long GetSystemMenu(Long hWnd, Long bRevert);
Long TrackPopupMenu(Long hMenu, Long wFlags, Long x, Long y, Long nReserved, Long hWnd, const RECT* prcRect);

// shell32
Long SHAppBarMessage(Long dwMessage, APPBARDATA& pData);
// The record goes to the shell in its 88-byte form and comes back from it.
Long Shell_NotifyIconA(Long dwMessage, NOTIFYICONDATA& pnid);

// Tests take an entry point away to see a call that cannot be made.
void SetEntryPointAvailable(const char* name, bool available);

}  // namespace win32
