"""What testdesk.sh waits for while a desk comes up, and the polling the
tests use too: the window manager's check window, the compositor's and the
tray's selections, the work area and the panel drawn, all read over xwire.

    python3 -m harness.desk_ready [--kind KIND] setroot|desktop '#808080' | wait wm|cm|panel P|drawn P|nopanel [TIMEOUT]
"""

import os
import re
import subprocess
import sys
import time

from . import desk_kinds
from .constants import BACKGROUND, SCREEN
from .xwire import XConn


# --------------------------------------------------------------------------
# Polling


def wait_for(predicate, timeout=10.0, interval=0.05, what=None):
    """Call predicate until it returns something truthy and return that.

    Exceptions from the predicate count as "not yet" (a window may vanish
    between two reads); the last one is reported when time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as e:  # retried until the deadline
            last_error = e
        if time.monotonic() >= deadline:
            msg = "timed out after %.1fs waiting for %s" % (
                timeout, what or getattr(predicate, "__name__", "condition"))
            if last_error is not None:
                msg += " (last error: %r)" % (last_error,)
            raise TimeoutError(msg)
        time.sleep(interval)


# --------------------------------------------------------------------------
# Desktop readiness (used by testdesk.sh through the command line below)


def workarea(x):
    values = x.cardinals(x.root, "_NET_WORKAREA")
    return tuple(values[:4]) if values and len(values) >= 4 else None


def expected_workarea(panel, screen=SCREEN, kind="openbox"):
    return desk_kinds.kind(kind).expected_workarea(panel, screen)


def wm_ready(x):
    check = x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK")
    if not check:
        return False
    return x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") == check[:1]


def panel_window(x, kind="openbox"):
    """The panel's window (the client window, inside any frame), or None."""
    return desk_kinds.kind(kind).panel_window(x)


def primary_geometry():
    """(x, y, w, h) of the primary monitor by xrandr, or None."""
    r = subprocess.run(["xrandr", "--listmonitors"], capture_output=True, text=True, timeout=30)
    m = re.search(r"^\s*\d+: \+\*\S+ (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)", r.stdout, re.M)
    return (int(m.group(3)), int(m.group(4)), int(m.group(1)), int(m.group(2))) if m else None


def two_screen_workareas(x, k, panel):
    """The work areas a bottom panel on the primary leaves on two screens, as
    they now stand (xrandr may have changed them since the desk came up):
    the root's above the panel's strut and, where the window manager may
    publish the primary's alone, the primary's above the panel."""
    primary = primary_geometry()
    if not primary or panel != "bottom":
        return []
    _, _, root_w, _ = x.geometry(x.root)
    px_, py_, pw, ph = primary
    t = k.thickness.get(panel, 0)
    areas = [(0, 0, root_w, py_ + ph - t)]
    if k.workarea_may_be_primary:
        areas.append((px_, py_, pw, ph - t))
    return areas


def panel_ready(x, panel, kind="openbox"):
    k = desk_kinds.kind(kind)
    areas = [expected_workarea(panel, (x.width, x.height), kind)]
    if os.environ.get("TESTDESK_SCREENS") == "2":
        areas += two_screen_workareas(x, k, panel)
    return (k.panel_up(x) and x.selection_owner("_NET_SYSTEM_TRAY_S0") != 0
            and k.published_workarea(x) in areas)


def no_panel(x, kind="openbox"):
    return (panel_window(x, kind) is None and x.selection_owner("_NET_SYSTEM_TRAY_S0") == 0
            and desk_kinds.kind(kind).published_workarea(x) == (0, 0, x.width, x.height))


def compositor_ready(x):
    return x.selection_owner("_NET_WM_CM_S0") != 0


def screen_pixel(x_, y_, env=None):
    """(r, g, b) 0-255 of the screen at (x, y), read with ImageMagick's import."""
    r = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x_, y_), "-depth", "8", "rgb:-"],
                       env=env, capture_output=True, timeout=30)
    if r.returncode != 0 or len(r.stdout) < 3:
        raise RuntimeError("import failed: %s" % r.stderr.decode(errors="replace").strip())
    return tuple(r.stdout[:3])


def desktop_drawn(x, panel, kind="openbox"):
    """The screen shows what it should: the grey desktop beside the work
    area's edge and, with a panel, its strip painted in its place (the
    compositor paints the first frames a little after it starts)."""
    wx, wy, ww, wh = expected_workarea(panel, (x.width, x.height), kind)
    if screen_pixel(wx + ww // 2, wy + wh // 2) != BACKGROUND:
        return False
    t = desk_kinds.kind(kind).thickness.get(panel)
    if not t:
        return True
    px, py = {"bottom": (x.width // 2, x.height - t // 2), "top": (x.width // 2, t // 2),
              "right": (x.width - t // 2, x.height // 2)}[panel]
    return screen_pixel(px, py) != BACKGROUND


def parse_colour(text):
    m = re.fullmatch(r"#?([0-9a-fA-F]{6})", text.strip())
    if not m:
        raise ValueError("not a #RRGGBB colour: %r" % text)
    v = int(m.group(1), 16)
    return (v >> 16) & 255, (v >> 8) & 255, v & 255


# --------------------------------------------------------------------------
# Command line, for testdesk.sh


def _main(argv):
    kind = "openbox"
    if len(argv) >= 2 and argv[0] == "--kind":
        kind, argv = argv[1], argv[2:]
    if len(argv) >= 2 and argv[0] == "desktop":
        x = XConn()
        x.map_desktop_window(parse_colour(argv[1]))
        x.close()
        return 0
    if len(argv) >= 2 and argv[0] == "setroot":
        x = XConn()
        x.set_root_colour(parse_colour(argv[1]))
        x.close()
        return 0
    if len(argv) >= 2 and argv[0] == "wait":
        what = argv[1]
        arg = argv[2] if what in ("panel", "drawn") and len(argv) > 2 else None
        rest = argv[3:] if arg else argv[2:]
        timeout = float(rest[0]) if rest else 10.0
        checks = {"wm": wm_ready, "cm": compositor_ready, "nopanel": lambda x: no_panel(x, kind),
                  "panel": lambda x: panel_ready(x, arg, kind), "drawn": lambda x: desktop_drawn(x, arg, kind)}
        if what not in checks:
            raise SystemExit("unknown condition: %s" % what)
        x = None

        def check():
            nonlocal x
            try:
                if x is None:
                    x = XConn()
                return checks[what](x)
            except (OSError, ConnectionError):
                if x:
                    x.close()
                x = None
                raise
        try:
            wait_for(check, timeout, 0.03, what)
        except TimeoutError as e:
            sys.stderr.write("%s\n" % e)
            return 1
        finally:
            if x:
                x.close()
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1:]))
