/*
 * Routes a window message to the matching WindowTarget operation and maps tray actions to the
 * shell's mouse message numbers. Anything a switch does not list just returns, so an unknown
 * message reaches no method of the target.
 */
#include "platform/win32/WindowMessages.h"

#include "platform/win32/Calls.h"
#include "platform/win32/Handles.h"

namespace win32 {

void DeliverMessage(WindowTarget& target, Long msg, Long wParam, Long lParam) {
    switch (msg) {
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) target.StartMove();
            else if (wParam == HTBOTTOMRIGHT) target.StartSizeFromBottomRight();
            return;
        case WM_SYSCOMMAND:
            // The low four bits are masked off before comparing, so 0xF012 is taken as SC_MOVE
            // (0xF010).
            switch (wParam & 0xFFF0) {
                case SC_RESTORE: target.Restore(); return;
                case SC_MOVE: target.StartMove(); return;
                case SC_SIZE: target.StartSizeFromBottomRight(); return;
                case SC_MINIMIZE: target.Minimize(); return;
                case SC_CLOSE: target.Close(); return;
                default: return;
            }
        case WM_MOUSEMOVE:
            // X is the low word, Y the high word; the shell's callback puts its
            // mouse message into X.
            target.MouseMove(lParam & 0xFFFF, (lParam >> 16) & 0xFFFF);
            return;
        default: return;
    }
}

Long MouseMessageOf(desktop::TrayAction action) {
    using desktop::TrayAction;
    switch (action) {
        case TrayAction::PointerMove: return 512;
        case TrayAction::LeftDown: return 513;
        case TrayAction::LeftUp: return 514;
        case TrayAction::LeftDoubleClick: return 515;
        case TrayAction::RightDown: return 516;
        case TrayAction::RightUp: return 517;
        case TrayAction::RightDoubleClick: return 518;
        case TrayAction::MiddleDown: return 519;
        case TrayAction::MiddleUp: return 520;
    }
    // Reached only for a value outside the listed enumerators. It returns 0, which lies outside
    // 512-520.
    return 0;
}

}  // namespace win32
