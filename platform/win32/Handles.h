#pragma once
// Window, icon and menu handles: 32-bit numbers from tables of our own.
#include <cstdint>

#include "platform/desktop/Desktop.h"

namespace win32 {

// What a window handle stands for: a form or a user control's own window. The
// messages sent to it arrive as these operations (WindowMessages.h).
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    // A window that shows on the screen; a user control's never does.
    virtual bool Drawn() const = 0;
    // Shown without activation (SWP_SHOWWINDOW).
    virtual void ShowNoActivate() = 0;
    // The window manager moves the window with the mouse, or sizes it from its
    // bottom-right corner.
    virtual void StartMove() {}
    virtual void StartSizeFromBottomRight() {}
    virtual void Restore() {}
    virtual void Minimize() {}
    // A close the program did not make itself.
    virtual void Close() {}
    // The mouse at (x, y) in the window's own scale.
    virtual void MouseMove(std::int32_t /*x*/, std::int32_t /*y*/) {}
};

std::int32_t RegisterWindow(WindowTarget* target);
void UnregisterWindow(std::int32_t hWnd);
WindowTarget* FindWindowTarget(std::int32_t hWnd);   // nullptr for an unknown handle
// The extended-style word of a window (0 for an unknown handle).
std::int32_t ExStyleOf(std::int32_t hWnd);
void SetExStyleOf(std::int32_t hWnd, std::int32_t bits);

// Icon handles: an image held for the shell. Handle 0 is no icon.
std::int32_t RegisterIcon(const desktop::Image& image);
void UnregisterIcon(std::int32_t hIcon);
const desktop::Image* FindIcon(std::int32_t hIcon);

// A window's system menu handle, and the window it belongs to.
std::int32_t SystemMenuOf(std::int32_t hWnd);
std::int32_t WindowOfMenu(std::int32_t hMenu);   // 0 for an unknown menu

}  // namespace win32
