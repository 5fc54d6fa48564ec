#pragma once
// The records the program hands to the shell, with their little-endian wire forms.
#include <array>
#include <cstdint>
#include <string>

namespace win32 {

struct RECT {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct POINTAPI {
    std::int32_t x = 0, y = 0;
};

// Taskbar query record: 36 bytes, every field a little-endian 32-bit value.
struct APPBARDATA {
    std::int32_t cbSize = 0;
    std::int32_t hWnd = 0;
    std::int32_t uCallbackMessage = 0;
    std::int32_t uEdge = 0;
    RECT rc;
    std::int32_t lParam = 0;
};
using AppBarBytes = std::array<std::uint8_t, 36>;
AppBarBytes Encode(const APPBARDATA& data);
APPBARDATA DecodeAppBar(const AppBarBytes& bytes);

// Notification-area icon record: 88 bytes; the tip is 64 characters, held as
// UTF-16 text and sent as 64 bytes in the ANSI code page (Windows-1252).
struct NOTIFYICONDATA {
    std::int32_t cbSize = 0;
    std::int32_t hWnd = 0;
    std::int32_t uID = 0;
    std::int32_t uFlags = 0;
    std::int32_t uCallbackMessage = 0;
    std::int32_t hIcon = 0;
    std::u16string szTip = std::u16string(64, u'\0');
};
using NotifyIconBytes = std::array<std::uint8_t, 88>;
NotifyIconBytes Encode(const NOTIFYICONDATA& data);
NOTIFYICONDATA DecodeNotifyIcon(const NotifyIconBytes& bytes);

}  // namespace win32
