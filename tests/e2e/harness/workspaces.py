"""Workspaces (virtual desktops) as a user goes between them, on every desk:
which one is shown, a switch to another, and whether a window is on the one
shown.

    ws = Workspaces(d)          # d: a Desk, or a Wayland desk of the matrix
    ws.ensure(2)                # "4 desktops", "1, made 2 by a pager's request", ...
    ws.switch(1)                # the second, as a pager or the desk's own keys ask
    ws.current()                # 0, 1, ...
    ok, where = ws.seen(w)      # (True, "on desktop 2 of 4"), (False, "left on desktop 1 of 4"), ...

i3 and sway make a workspace when it is asked for and are driven through
their own IPC (`i3-msg`, `swaymsg`), sway's windows read from its tree; the
other desks through EWMH (`_NET_CURRENT_DESKTOP`, `_NET_NUMBER_OF_DESKTOPS`,
a window's `_NET_WM_DESKTOP`), which XWayland's window managers on
kwin_wayland, mutter and gnome-shell publish too. Workspaces are counted
from 0 here, as EWMH counts them; the words name them from 1, as the desks do.
"""

import json

ALL = 0xFFFFFFFF  # _NET_WM_DESKTOP of a window on every desktop
HIDDEN = "_NET_WM_STATE_HIDDEN"


class Workspaces:
    def __init__(self, d):
        self.d = d
        env = d.env or {}
        if "SWAYSOCK" in env:
            self.ipc = ["swaymsg", "-s", env["SWAYSOCK"]]
        elif getattr(getattr(d, "kind", None), "name", None) == "i3":
            self.ipc = ["i3-msg"]
        else:
            self.ipc = None
        self.sway = "SWAYSOCK" in env

    # -- what is shown

    def _msg(self, *args):
        r = self.d.run(self.ipc + list(args), check=False, timeout=20)
        if r.returncode != 0:
            raise RuntimeError("%s %s: %s" % (self.ipc[0], " ".join(args), (r.stderr or r.stdout).strip()[:160]))
        return json.loads(r.stdout or "null")

    def _root(self, name):
        v = self.d.cardinals(self.d.x.root, name)
        return v[0] if v else None

    def count(self):
        if self.ipc:
            return len(self._msg("-t", "get_workspaces"))
        return self._root("_NET_NUMBER_OF_DESKTOPS")

    def current(self):
        """The workspace shown, from 0 (by its number on i3 and sway)."""
        if self.ipc:
            for ws in self._msg("-t", "get_workspaces"):
                if ws.get("focused"):
                    return ws["num"] - 1
            return None
        return self._root("_NET_CURRENT_DESKTOP")

    # -- what the user does

    def ensure(self, n):
        """At least n workspaces; words for what the desk had and what was done."""
        if self.ipc:
            return "made as they are asked for (%s)" % self.ipc[0]
        had = self.count()
        if had is None:
            raise RuntimeError("the window manager publishes no _NET_NUMBER_OF_DESKTOPS")
        if had >= n:
            return "%d desktops" % had
        # As a pager asks for more (the desk's own settings dialog does the same).
        self.d.run(["xdotool", "set_num_desktops", str(n)], check=False)
        self.d.wait_for(lambda: (self.count() or 0) >= n, 10,
                        what="%d desktops, asked for by a pager (the desk keeps %s)" % (n, self.count()))
        return "%d, made %d by a pager's request" % (had, self.count())

    def switch(self, n):
        """To workspace n, as the user does: i3's and sway's command, else
        the EWMH request a pager sends."""
        if self.ipc:
            self._msg("workspace", "number %d" % (n + 1))
        else:
            self.d.run(["xdotool", "set_desktop", str(n)], check=False)
        self.d.wait_for(lambda: self.current() == n, 10,
                        what="workspace %d shown (shown: %s)" % (n + 1, self._name(self.current())))

    @staticmethod
    def _name(n):
        return "none" if n is None else str(n + 1)

    # -- where a window is

    def _sway_node(self, w):
        """The sway tree's node of X window w, and the name of its workspace."""
        def walk(node, ws):
            if node.get("type") == "workspace":
                ws = node.get("name")
            if node.get("window") == w:
                return node, ws
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child, ws)
                if found:
                    return found
            return None
        return walk(self._msg("-t", "get_tree"), None) or (None, None)

    def seen(self, w):
        """Whether w is on the workspace shown, mapped and not minimized:
        (ok, words)."""
        d = self.d
        if not d.exists(w):
            return False, "gone"
        if self.sway:
            node, ws = self._sway_node(w)
            if node is None:
                return False, "not in sway's tree"
            shown = self._name(self.current())
            where = "sticky" if node.get("sticky") else "on workspace %s" % ws
            if not node.get("visible"):
                return False, "%s, not visible (workspace %s shown)" % (where, shown)
            return True, where if ws == shown or node.get("sticky") else "%s, visible on %s" % (where, shown)
        # The index EWMH gives, also on i3 (whose numbers may leave gaps).
        cur, total = self._root("_NET_CURRENT_DESKTOP"), self._root("_NET_NUMBER_OF_DESKTOPS")
        desktop = d.cardinals(w, "_NET_WM_DESKTOP")
        desktop = desktop[0] if desktop else None
        if desktop == ALL:
            where = "on all desktops"
        elif desktop is None:
            where = "no _NET_WM_DESKTOP"
        else:
            where = "%s desktop %s of %s" % ("on" if desktop == cur else "left on", self._name(desktop), total)
        if desktop not in (cur, ALL, None):
            return False, where
        if HIDDEN in d.net_wm_state(w):
            return False, where + ", hidden (_NET_WM_STATE_HIDDEN)"
        if not d.mapped(w):
            return False, where + ", not mapped"
        return True, where
