#include "platform/forms/BuiltInPictures.h"

#include <QImage>

#include "platform/forms/Icons.h"
#include "platform/forms/native/PictureImages.h"

namespace forms {

Picture BuiltInShellIconPicture() { return native::PictureImages::Make({ShellIconPicture32()}); }

Picture LauncherTrayIconPicture() { return native::PictureImages::Make({TrayIconPicture(32), TrayIconPicture(16)}); }

}  // namespace forms
