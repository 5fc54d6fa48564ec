#pragma once
// The modal colour dialog and popup menus.
#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop::qt {

// The colour chosen (0x00BBGGRR), or nothing when cancelled.
std::optional<std::uint32_t> chooseColor(std::uint32_t initial);

// The index of the entry chosen, or -1 when dismissed.
int popupMenu(const std::vector<MenuEntry>& entries, QPoint at);

}  // namespace desktop::qt
