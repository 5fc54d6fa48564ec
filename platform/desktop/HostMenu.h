#pragma once
// A notification area that draws the icon's menu itself (a status-notifier
// host) needs the menu's entries before it shows them, and later asks for one
// entry to run. Both go through the program's own path from a right click to
// its popup menu, so the menu a host shows is the program's menu, never a copy:
// the host menu delivers the right click and answers the popup that follows at
// once, without showing it (the entries are read, or one of them is chosen).
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace desktop {

class HostMenu {
public:
    // A right click through the sink; the entries of the popup it opens (none
    // when it opens none). Nothing runs.
    std::vector<MenuEntry> collect(const TraySink& sink);

    // A right click through the sink whose popup picks entry `index`, provided
    // that entry still reads `text`. True when it was picked.
    bool choose(const TraySink& sink, int index, const std::string& text);

    // For popupMenu: the answer to a popup that a host asked for, else nothing
    // (the popup is the user's own and is shown as usual). Answers once.
    std::optional<int> answer(const std::vector<MenuEntry>& entries);

private:
    enum class Mode { None, Collect, Choose };
    void rightClick(const TraySink& sink, Mode mode);

    Mode mode_ = Mode::None;
    int index_ = -1;
    std::string text_;
    bool answered_ = false;
    bool picked_ = false;
    std::vector<MenuEntry> entries_;
};

}  // namespace desktop
