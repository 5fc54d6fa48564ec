#include "platform/forms/BuiltInPictures.h"

#include <QImage>

#include "platform/forms/Icons.h"

namespace forms {

Picture BuiltInShellIconPicture() {
    return std::make_shared<StdPicture>(std::vector<QImage>{ShellIconPicture32()});
}

Picture LauncherTrayIconPicture() {
    return std::make_shared<StdPicture>(std::vector<QImage>{TrayIconPicture(32), TrayIconPicture(16)});
}

}  // namespace forms
