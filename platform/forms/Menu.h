#pragma once
// Menus: a top-level menu with its items, popped up by Form::PopupMenu.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace forms {

class MenuItem : public Control {
public:
    MenuItem(Container& container, std::string name, std::string caption);
    const std::string& Caption() const { return caption_; }
    bool IsSeparator() const { return caption_ == "-"; }
    Boolean Visible() const { return visible_; }
    void setVisible(Boolean visible) { visible_ = visible; }
    Boolean Enabled() const { return enabled_; }
    void setEnabled(Boolean enabled) { enabled_ = enabled; }
    std::function<void()> OnClick;

private:
    std::string caption_;
    Boolean visible_ = True;
    Boolean enabled_ = True;
};

class Menu : public Control {
public:
    Menu(Container& container, std::string name, std::string caption);
    const std::string& Caption() const { return caption_; }
    // A hidden top-level menu is never a menu bar; it exists to be popped up.
    Boolean Visible() const { return visible_; }
    void setVisible(Boolean visible) { visible_ = visible; }
    void Add(MenuItem& item) { items_.push_back(&item); }
    const std::vector<MenuItem*>& Items() const { return items_; }

private:
    std::string caption_;
    Boolean visible_ = True;
    std::vector<MenuItem*> items_;
};

}  // namespace forms
