#include "platform/forms/Menu.h"

namespace forms {

MenuItem::MenuItem(Container& container, std::string name, std::string caption)
    : Control(container, std::move(name)), caption_(std::move(caption)) {}

Menu::Menu(Container& container, std::string name, std::string caption)
    : Control(container, std::move(name)), caption_(std::move(caption)) {}

}  // namespace forms
