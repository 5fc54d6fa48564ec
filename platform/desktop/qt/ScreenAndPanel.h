#pragma once
// The primary screen's size and resolution, and the panel's place on it.
#include <optional>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/desktop/PanelFromStruts.h"

namespace desktop::qt {

ScreenMetrics screenMetrics();
// Every screen in root pixels, the primary first.
std::vector<Rect> screens();
// The panel beside the primary's bottom-right corner, from the screen's
// geometry against its work area (several screens: the panels' struts);
// nothing when no panel keeps an edge of it.
std::optional<Panel> panel();

// What the panel is read from, each part asked for only when it is needed:
// the X server and the toolkit's screens, or a fuzzer's desk.
class PanelSources {
public:
    virtual ~PanelSources() = default;
    virtual bool hasPrimary() = 0;
    virtual Rect primary() = 0;
    // The primary's part that the toolkit reports left free by the panels.
    virtual Rect available() = 0;
    virtual bool severalScreens() = 0;
    // False off X (offscreen, a Wayland compositor of its own): no struts.
    virtual bool readsX() = 0;
    virtual int rootWidth() = 0;
    virtual int rootHeight() = 0;
    virtual std::vector<Strut> struts() = 0;
    virtual std::optional<Rect> screenWorkArea(const Rect& screen) = 0;
    virtual bool publishesWorkArea() = 0;
    // In a sway session: the part of the screen its workspace leaves free.
    virtual bool sway() = 0;
    virtual std::optional<Rect> swayWorkArea(const Rect& screen) = 0;
};
std::optional<Panel> panelFrom(PanelSources& s);

}  // namespace desktop::qt
