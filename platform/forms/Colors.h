#pragma once
// Colour values as the toolkit stores them: 0x00BBGGRR, or 0x800000nn for
// system colour nn.
#include "platform/forms/Types.h"

namespace forms {

constexpr OLE_COLOR vbWindowBackground = 0x80000005;
constexpr OLE_COLOR vbWindowText = 0x80000008;
constexpr OLE_COLOR vbButtonFace = 0x8000000F;
constexpr OLE_COLOR vbButtonText = 0x80000012;
constexpr OLE_COLOR vb3DDKShadow = 0x80000015;

constexpr bool IsSystemColour(OLE_COLOR c) { return (c & 0xFF000000u) == 0x80000000u; }

}  // namespace forms
