/*
 * Places a form in the bottom-right corner of the screen, in twips, using the panel edge and
 * rectangle that SHAppBarMessage fills in. A bottom or right panel pulls the form in by the
 * panel's distance from that screen edge, counted in whole pixels and converted back to twips. All
 * arithmetic runs in double through Finite and Divide, so an overflow or a zero twips-per-pixel
 * raises a failure. StopOnError then returns False, and any Top already assigned stays.
 */
#include "winsvc/PerfectBottomRight.h"

#include <cmath>

#include "platform/forms/Conversions.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Screen.h"
#include "platform/win32/Calls.h"

namespace PerfectBottomRight {

using namespace errors;
using namespace forms;
using namespace win32;

namespace {

// Floating-point faults are failures, as the toolkit's arithmetic has them.
double Divide(double a, double b) {
    // A zero twips-per-pixel stops here, before any position is assigned.
    if (b == 0) Raise(errDivisionByZero);
    return Finite(a / b);
}

}  // namespace

Boolean PlaceBottomRight(Form& window) {
    Boolean result = True;
    return StopOnError<Boolean>(False, [&] {
        APPBARDATA data{};
        data.cbSize = 36;
        data.hWnd = window.hWnd();
        SHAppBarMessage(ABM_GETTASKBARPOS, data);

        // Example: panel top 738 on a screen 11520 twips high at 15 twips per pixel gives (768 -
        // 738) * 15 = 450 twips taken off. Edge values other than the four handled assign nothing
        // but still return True.
        if (data.uEdge == ABE_BOTTOM) {
            window.setTop(CSng(Finite((double(Screen.Height()) - window.Height()) -
                                      (Int(Divide(Screen.Height(), Screen.TwipsPerPixelY())) - data.rc.Top) *
                                          double(Screen.TwipsPerPixelY()))));
            window.setLeft(CSng(Finite(double(Screen.Width()) - window.Width())));
        }
        if (data.uEdge == ABE_RIGHT) {
            window.setTop(CSng(Finite(double(Screen.Height()) - window.Height())));
            window.setLeft(CSng(Finite((double(Screen.Width()) - window.Width()) -
                                       (Int(Divide(Screen.Width(), Screen.TwipsPerPixelX())) - data.rc.Left) *
                                           double(Screen.TwipsPerPixelX()))));
        }
        if (data.uEdge == ABE_TOP || data.uEdge == ABE_LEFT) {
            window.setTop(CSng(Finite(double(Screen.Height()) - window.Height())));
            window.setLeft(CSng(Finite(double(Screen.Width()) - window.Width())));
        }
        return result;
    });
}

}  // namespace PerfectBottomRight
