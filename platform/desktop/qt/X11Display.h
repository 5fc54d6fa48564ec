#pragma once
// The X display the program runs on (XWayland in a Wayland session), looked at
// before Qt opens it: Qt would abort without one.
#include <optional>
#include <string>

#include <xcb/xcb.h>

namespace desktop::qt {

// What is wrong with the display named by $DISPLAY, in one line for the user;
// nothing when a connection to it opens. That connection is kept for
// TakeDisplayConnection: one connection fewer to open later.
std::optional<std::string> DisplayProblem();

// The connection DisplayProblem opened, handed over once (the caller
// disconnects it), or null.
xcb_connection_t* TakeDisplayConnection();

// The display as one desktop: its host and number, without the screen
// (":0", ":0.1" and "unix:0" are one desktop). Empty without a display.
std::string DisplayKey();

}  // namespace desktop::qt
