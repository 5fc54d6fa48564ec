#pragma once
// What the window messages mean: the one place that turns a message number and
// its parameters into an operation of the window, and the desktop's tray
// actions into the shell's mouse messages.
#include <cstdint>

#include "platform/desktop/Desktop.h"

namespace win32 {

class WindowTarget;

// Messages the window does not know are dropped.
void DeliverMessage(WindowTarget& target, std::int32_t msg, std::int32_t wParam, std::int32_t lParam);

// The shell's mouse message for a tray action: 512 move, 513-515 left down, up,
// double click, 516-518 right, 519-520 middle down, up.
std::int32_t MouseMessageOf(desktop::TrayAction action);

}  // namespace win32
