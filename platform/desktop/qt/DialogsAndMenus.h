#pragma once
// The modal colour dialog and popup menus.
#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"

class QWidget;

namespace desktop::qt {

// The colour chosen (0x00BBGGRR), or nothing when cancelled. holdFocus: how
// the window the dialog came from is given the focus back once it closed.
std::optional<std::uint32_t> chooseColor(std::uint32_t initial, const std::function<void(QWidget*)>& holdFocus);

// The index of the entry chosen, or -1 when dismissed.
int popupMenu(const std::vector<MenuEntry>& entries, QPoint at);

}  // namespace desktop::qt
