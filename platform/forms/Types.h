#pragma once
// The toolkit's value types.
#include <cstdint>

namespace forms {

using Integer = std::int16_t;   // 16-bit integer
using Long = std::int32_t;      // 32-bit integer
using Single = float;
using Boolean = std::int16_t;   // True is -1, False is 0
using OLE_COLOR = std::uint32_t;

constexpr Boolean True = -1;
constexpr Boolean False = 0;

constexpr Boolean Bool(bool b) { return b ? True : False; }

// Mouse buttons and shift keys as events report them.
constexpr Integer vbLeftButton = 1;
constexpr Integer vbRightButton = 2;
constexpr Integer vbMiddleButton = 4;

}  // namespace forms
