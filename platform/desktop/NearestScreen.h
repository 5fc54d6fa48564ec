#pragma once
// Where a window goes when the screens change under it: a window wholly on a
// screen stays; any other moves, keeping its size, wholly onto the screen
// nearest to it (the one it overlaps most, else the one closest to it).
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop {

// The window's new rectangle; the same one when it lies wholly on a screen,
// or when there is no screen. Along an axis where the window is larger than
// the screen, it goes to the screen's left (top) edge.
Rect KeptOnScreens(const Rect& window, const std::vector<Rect>& screens);

}  // namespace desktop
