#pragma once
// The primary screen's size and resolution, and the panel's place on it.
#include <optional>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

ScreenMetrics screenMetrics();
// The panel from the screen's geometry against its work area; nothing when the
// work area is the whole screen.
std::optional<Panel> panel();

}  // namespace desktop::qt
