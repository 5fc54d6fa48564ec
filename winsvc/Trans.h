#pragma once
// Makes a window translucent with one constant opacity.
#include "platform/forms/Types.h"

namespace Trans {

// 0 the opacity was applied, 1 it lies outside 0 to 255 and nothing was done,
// 2 a step raised an error (the steps after it still ran).
forms::Long SetTranslucency(forms::Long hWnd, const forms::Integer& Opacity);

}  // namespace Trans
