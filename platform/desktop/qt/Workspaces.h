#pragma once
// The workspaces (virtual desktops) as EWMH window managers publish them: the
// one the user is on, where each window is, and the windows as they are stacked.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace desktop::qt::workspaces {

// A window on every workspace (_NET_WM_DESKTOP).
constexpr std::uint32_t kEvery = 0xFFFFFFFF;

// The workspace the user is on, or nothing where the window manager has none.
std::optional<std::uint32_t> current(xcb_connection_t* c);
// The workspace the window manager keeps the window on, or nothing.
std::optional<std::uint32_t> of(xcb_connection_t* c, xcb_window_t w);
// Whether a window on `desk` is shown on `current` (an unknown one counts as shown).
bool shownOn(std::optional<std::uint32_t> desk, std::optional<std::uint32_t> current);

// Whether the window manager keeps the window on a workspace the user is not on.
bool elsewhere(xcb_connection_t* c, xcb_window_t w);
// The window to `desk` (kEvery: all): before the map the property, which the
// window manager reads when it takes the window; after, its request.
void put(xcb_connection_t* c, xcb_window_t w, std::uint32_t desk, bool beforeMap);

// Of the given windows, those on the workspace the user is on, the lowest
// first, from _NET_CLIENT_LIST_STACKING; nothing where the window manager
// publishes no stacking.
std::optional<std::vector<xcb_window_t>> stackedHere(xcb_connection_t* c, const std::vector<xcb_window_t>& ours);

}  // namespace desktop::qt::workspaces
