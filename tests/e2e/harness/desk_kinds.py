"""The kinds of desk testdesk.sh starts (desks/KIND.sh), as the Python side
sees them: which panels each offers, what its panel window is, how much of
the screen the panel takes, and which daemons it runs.

A new kind is desks/KIND.sh and a class here, added to KINDS."""

import shutil

from .xwire import XError

PANEL_PLACES = ("bottom", "top", "right")


class Kind:
    name = None
    panels = ("none",)      # the panels the kind offers; the first is its default
    daemons = ()            # the names testdesk.sh spawns, for health reports
    panel_class = None      # WM_CLASS instance of the panel's window
    thickness = {}          # pixels the panel takes from the work area, by place
    session_bus = False     # the desk runs a session bus of its own
    status_notifier = False  # its tray hosts status-notifier items
    program_env = {}        # what the desktop's session tells the programs it starts
    workarea_may_be_primary = False  # on two screens, _NET_WORKAREA may be the primary's alone

    def expected_workarea(self, panel, screen):
        w, h = screen
        t = self.thickness.get(panel, 0)
        return {"bottom": (0, 0, w, h - t), "top": (0, t, w, h - t),
                "right": (0, 0, w - t, h)}.get(panel, (0, 0, w, h))

    def panel_window(self, x):
        """The panel's own window among the managed ones, once mapped; or None."""
        if not self.panel_class:
            return None
        for w in x.cardinals(x.root, "_NET_CLIENT_LIST") or []:
            try:
                cls = x.text(w, "WM_CLASS")
                if cls and cls.split("\0")[0] == self.panel_class and x.map_state(w) == 2:
                    return w
            except XError:
                continue
        return None

    def panel_windows(self, x):
        """Every panel window of the desk, once mapped."""
        w = self.panel_window(x)
        return [w] if w else []

    def monitor_workareas(self, x):
        """The work area the window manager gives each screen on the current
        desktop (_GTK_WORKAREAS_Dn), as (x, y, w, h); empty when it gives none."""
        desktop = (x.cardinals(x.root, "_NET_CURRENT_DESKTOP") or [0])[0]
        values = x.cardinals(x.root, "_GTK_WORKAREAS_D%d" % desktop) or []
        return [tuple(values[i:i + 4]) for i in range(0, len(values) - 3, 4)]

    def panel_up(self, x):
        """The panel is there (its window mapped)."""
        return self.panel_window(x) is not None

    def panel_strip(self, screen):
        """(x, y, w, h) the panel takes of the screen, from its thickness."""
        w, h = screen
        place = self.panels[0]
        t = self.thickness.get(place, 0)
        return {"bottom": (0, h - t, w, t), "top": (0, 0, w, t), "right": (w - t, 0, t, h)}.get(place)

    def tray_area(self, x):
        """(x, y, w, h) on the screen where the tray's icons are, or None."""
        return None

    def published_workarea(self, x):
        """The work area as the window manager publishes it (_NET_WORKAREA)."""
        values = x.cardinals(x.root, "_NET_WORKAREA")
        return tuple(values[:4]) if values and len(values) >= 4 else None

    def launcher_area(self, x):
        """The area whose bottom-right corner the launcher takes: the work
        area, less what a panel's window covers of the screen beyond its
        strut where it lies against the bottom or right edge (Plasma 6's
        floating panel)."""
        area = self.published_workarea(x)
        if not area:
            return area
        ax, ay, aw, ah = area
        for w in self.panel_windows(x):
            try:
                px, py, pw, ph = x.geometry(w)
            except (XError, TypeError):
                continue
            if py + ph == x.height and 2 * ph < x.height and py < ay + ah:
                ah = py - ay
            elif px + pw == x.width and 2 * pw < x.width and px < ax + aw:
                aw = px - ax
        return ax, ay, aw, ah


class Openbox(Kind):
    name = "openbox"
    panels = ("bottom", "right", "top", "none")
    daemons = ("openbox", "picom", "tint2")
    panel_class = "tint2"
    thickness = {"bottom": 30, "top": 30, "right": 40}


class Bare(Openbox):
    name = "bare"
    panels = ("none",)
    daemons = ("openbox", "picom")
    panel_class = None


class Xfce(Kind):
    name = "xfce"
    panels = ("bottom",)
    daemons = ("bus", "xfwm4", "panel")
    panel_class = "xfce4-panel"
    # A panel of size 30 draws a 1-pixel border above it: 31 rows.
    thickness = {"bottom": 31}
    session_bus = True
    status_notifier = True
    # On two screens xfwm4 publishes one run the area over both, another the primary's.
    workarea_may_be_primary = True

    def tray_area(self, x):
        """The status tray plugin's window: xfce4-panel runs the plugin in a
        process of its own (wrapper-2.0), embedded in the panel's window."""
        panel = self.panel_window(x)
        if not panel:
            return None
        todo = [(panel, 0)]
        while todo:
            w, depth = todo.pop()
            for c in x.query_tree(w)[1]:
                try:
                    cls = x.text(c, "WM_CLASS")
                    if cls and cls.split("\0")[0] == "wrapper-2.0" and x.map_state(c) == 2:
                        return x.geometry(c)
                except XError:
                    continue
                if depth < 3:
                    todo.append((c, depth + 1))
        return None


class Kwin(Openbox):
    """kwin_x11 with tint2 (make desktops only)."""
    name = "kwin"
    panels = ("bottom", "none")
    daemons = ("bus", "kwin", "tint2")
    session_bus = True


class Dual(Openbox):
    """Two screens on Xorg's dummy driver, the panel on the primary; the work
    area openbox publishes is one rectangle over both."""
    name = "dual"
    panels = ("bottom", "none")
    thickness = {"bottom": 30}


class I3(Kind):
    """i3 publishes no work area: its bar's strut is what the bar keeps."""
    name = "i3"
    panels = ("bottom", "none")
    daemons = ("i3", "picom")
    thickness = {"bottom": 19}  # the bar in Liberation Mono 8

    def panel_window(self, x):
        """i3's bar: a dock inside i3's frame, in no client list."""
        for top in x.query_tree(x.root)[1]:
            try:
                for w in [top] + x.query_tree(top)[1]:
                    cls = x.text(w, "WM_CLASS")
                    if cls and cls.split("\0")[1:2] == ["i3bar"] and x.map_state(w) == 2:
                        return w
            except XError:
                continue
        return None

    def published_workarea(self, x):
        bar = self.panel_window(x)
        left, right, top, bottom = ((x.cardinals(bar, "_NET_WM_STRUT_PARTIAL") if bar else None)
                                    or [0, 0, 0, 0])[:4]
        return left, top, x.width - left - right, x.height - top - bottom

    def tray_area(self, x):
        bar = self.panel_window(x)
        return x.geometry(bar) if bar else None


def plasma_version():
    """5 or 6: Plasma 6 (Debian 13) runs kded6, Plasma 5 (Debian 12) kded5."""
    return 6 if shutil.which("kded6") else 5


class Plasma(Kind):
    """KDE Plasma on kwin_x11 (make desktops only): its panel is one of
    plasmashell's windows, the dock among them; its tray draws the items.
    Plasma 5.27's panel keeps 44 px; Plasma 6's floats: its window is 56 px
    high (the panel, its margin and shadow), its strut 40."""
    name = "plasma"
    panels = ("bottom",)
    daemons = ("bus", "kwin", "kded", "plasma", "xembed")
    panel_class = "plasmashell"
    session_bus = True
    status_notifier = True

    @property
    def thickness(self):
        return {"bottom": 40 if plasma_version() == 6 else 44}

    @property
    def program_env(self):
        """What a Plasma session tells the programs it starts."""
        return {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true",
                "KDE_SESSION_VERSION": str(plasma_version()), "DESKTOP_SESSION": "plasma"}

    def panel_window(self, x):
        for w in x.cardinals(x.root, "_NET_CLIENT_LIST") or []:
            try:
                cls = x.text(w, "WM_CLASS")
                if (cls and cls.split("\0")[0] == self.panel_class and x.map_state(w) == 2
                        and "_NET_WM_WINDOW_TYPE_DOCK" in x.atoms(w, "_NET_WM_WINDOW_TYPE")):
                    return w
            except XError:
                continue
        return None


class Mate(Kind):
    """marco and mate-panel's default layout (make desktops only): a top
    and a bottom panel; the notification area is on the top one, which is
    the panel this kind reports."""
    name = "mate"
    panels = ("bottom",)
    daemons = ("bus", "marco", "panel")
    panel_class = "mate-panel"
    # The top panel's menu bar makes it a row higher than the bottom one.
    thickness = {"top": 25, "bottom": 24}
    session_bus = True
    status_notifier = True
    program_env = {"XDG_CURRENT_DESKTOP": "MATE", "DESKTOP_SESSION": "mate"}

    def expected_workarea(self, panel, screen):
        w, h = screen
        return 0, self.thickness["top"], w, h - self.thickness["top"] - self.thickness["bottom"]

    def panel_window(self, x):
        """The top panel (the one with the notification area)."""
        for w in self.panel_windows(x):
            try:
                g = x.geometry(w)
                if g and g[1] == 0:
                    return w
            except XError:
                continue
        return None

    def panel_windows(self, x):
        """The top panel and the bottom one (its window list)."""
        found = []
        for w in x.cardinals(x.root, "_NET_CLIENT_LIST") or []:
            try:
                cls = x.text(w, "WM_CLASS")
                if cls and cls.split("\0")[0] == self.panel_class and x.map_state(w) == 2:
                    found.append(w)
            except XError:
                continue
        return found


class Cinnamon(Kind):
    """Cinnamon's shell (make desktops only): its panel is drawn on the
    shell's stage, with no window of its own; its strut is in the work area."""
    name = "cinnamon"
    panels = ("bottom",)
    daemons = ("bus", "cinnamon")
    thickness = {"bottom": 40}
    session_bus = True
    program_env = {"XDG_CURRENT_DESKTOP": "X-Cinnamon", "DESKTOP_SESSION": "cinnamon"}

    def panel_up(self, x):
        return True  # nothing but the work area and the tray tell


KINDS = {k.name: k for k in (Openbox(), Bare(), Xfce(), I3(), Kwin(), Dual(), Plasma(), Mate(), Cinnamon())}


def kind(name):
    try:
        return KINDS[name]
    except KeyError:
        raise ValueError("no desk kind %r (kinds: %s)" % (name, ", ".join(sorted(KINDS)))) from None
