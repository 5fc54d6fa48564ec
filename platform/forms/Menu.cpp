/*
 * Builds menu items and shows a form's menu at the pointer as the desktop's own popup menu. When
 * an item is chosen, its Click runs through Fire.
 */
#include "platform/forms/Menu.h"

#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace forms {

MenuItem::MenuItem(Container& container, std::string name, std::string caption)
    : Control(container, std::move(name)), caption_(std::move(caption)) {}

Menu::Menu(Container& container, std::string name, std::string caption)
    : Control(container, std::move(name)), caption_(std::move(caption)) {}

// The visible items as the desktop's menu entries; the chosen one's Click
// runs as an event.
void Form::PopupMenu(Menu& menu) {
    std::vector<desktop::MenuEntry> entries;
    // Kept in step with entries, so the index the desktop returns maps back to the item. Hidden
    // items are in neither list.
    std::vector<MenuItem*> shown;
    for (MenuItem* item : menu.Items()) {
        if (!item->Visible()) continue;
        entries.push_back({item->Caption(), item->Enabled() != 0});
        shown.push_back(item);
    }
    const int chosen = desktop::current().popupMenu(entries, desktop::current().pointer());
    // A negative result and any index past the shown items do nothing.
    if (chosen < 0 || chosen >= static_cast<int>(shown.size())) return;
    MenuItem* item = shown[chosen];
    // Separators and disabled items are checked again here, so they never fire even if chosen.
    if (!item->IsSeparator() && item->Enabled() && item->OnClick) Fire(*this, item->OnClick);
}

}  // namespace forms
