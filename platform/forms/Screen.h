#pragma once
// The screen object: its size in twips and twips per pixel, read afresh each time.
#include "platform/forms/Types.h"

namespace forms {

struct ScreenObject {
    Single Width() const;
    Single Height() const;
    Single TwipsPerPixelX() const;
    Single TwipsPerPixelY() const;
};

inline constexpr ScreenObject Screen{};

}  // namespace forms
