#pragma once
// The program's own pictures as picture objects, for code that holds no Qt.
#include "platform/forms/Picture.h"

namespace forms {

// The tray icon control's built-in face: 32 x 32 in 16 colours. Each call gives
// a picture object of its own.
Picture BuiltInShellIconPicture();

// The launcher's stored notification-area icon: 32 x 32 (what the shell shows)
// and 16 x 16, both in 16 colours.
Picture LauncherTrayIconPicture();

}  // namespace forms
