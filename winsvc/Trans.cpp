/*
 * Turns a window's opacity of 0 to 255 into a layered window drawn at that alpha. Out of range it
 * returns 1 without touching the window, and 2 when any step failed.
 */
#include "winsvc/Trans.h"

#include "platform/forms/Errors.h"
#include "platform/win32/Calls.h"

namespace Trans {

using namespace forms;
using namespace win32;

Long SetTranslucency(Long hWnd, const Integer& Opacity) {
    Long result = 0;
    SkipOnError onError;
    if (Opacity >= 0 && Opacity <= 255) {
        Long bits = 0;
        onError([&] { bits = GetWindowLongA(hWnd, GWL_EXSTYLE); });
        onError([&] { bits = bits | WS_EX_LAYERED; });
        onError([&] { SetWindowLongA(hWnd, GWL_EXSTYLE, bits); });
        onError([&] { SetLayeredWindowAttributes(hWnd, 0, static_cast<std::uint8_t>(Opacity), LWA_ALPHA); });
        result = 0;
    } else {
        result = 1;
    }
    // Any failure recorded by onError overrides the 0 set above.
    if (onError.Number() != 0) result = 2;
    return result;
}

}  // namespace Trans
