/*
 * Each measure is read from the current desktop's screen on every call, so a change to the screen
 * shows up at once.
 */
#include "platform/forms/Screen.h"

#include "platform/desktop/Desktop.h"

namespace forms {

Single ScreenObject::Width() const { return desktop::current().screen().widthTwips; }
Single ScreenObject::Height() const { return desktop::current().screen().heightTwips; }
Single ScreenObject::TwipsPerPixelX() const { return desktop::current().screen().twipsPerPixelX; }
Single ScreenObject::TwipsPerPixelY() const { return desktop::current().screen().twipsPerPixelY; }

}  // namespace forms
