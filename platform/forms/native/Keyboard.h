#pragma once
// The keys the toolkit gives meaning to, as the desktop convention has them:
// Space and Return press a focused pressable control, Return a focused
// command button, Escape the form's cancel control, Ctrl+Tab leaves a
// multi-line text box. Only platform sources include this.
#include <QKeyEvent>

namespace forms {
class VisualControl;
}

namespace forms::native {

// A key pressed on the control's native widget; true when it was used.
bool HandleKey(VisualControl& control, QKeyEvent* event);

}  // namespace forms::native
