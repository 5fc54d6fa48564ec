#pragma once
// Puts a form into the bottom-right corner of the screen, beside the panel.
#include "platform/forms/Form.h"

namespace PerfectBottomRight {

// True when it ran to its end, False when a failure stopped it; whatever was
// assigned before the failure stays.
forms::Boolean PlaceBottomRight(forms::Form& window);

}  // namespace PerfectBottomRight
