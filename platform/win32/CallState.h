#pragma once
// What the calls keep between them: the handle tables, the entry points a test
// took away, and the picture the shell last showed for each icon. One lives in
// the toolkit's runtime (forms::Runtime), whose installation it is part of.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/desktop/Desktop.h"

namespace win32 {

class WindowTarget;

struct CallState : desktop::Installation {
    using Installation::Installation;
    struct Window {
        WindowTarget* target = nullptr;
        std::int32_t exStyle = 0;
        std::int32_t systemMenu = 0;
    };
    std::map<std::int32_t, Window> windows;
    std::map<std::int32_t, desktop::Image> icons;
    std::map<std::int32_t, std::int32_t> menus;   // menu -> window
    std::int32_t lastHandle = 0x10000;
    std::set<std::string> missingEntryPoints;
    std::map<std::pair<std::int32_t, std::uint32_t>, desktop::Image> lastShownIcons;
};

// The installed state; there must be one.
CallState& Current();

}  // namespace win32
