#pragma once
// The primary screen's size and resolution, and the panel's place on it.
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

ScreenMetrics screenMetrics();
// Every screen in root pixels, the primary first.
std::vector<Rect> screens();
// The panel beside the primary's bottom-right corner, from the screen's
// geometry against its work area (several screens: the panels' struts);
// nothing when no panel keeps an edge of it.
std::optional<Panel> panel();

}  // namespace desktop::qt
