"""Helpers for the end-to-end tests of the desktop seam, the tray icon and the
tray menu: the icon as tint2 docks it, popup windows of a process, and
reading a menu off the screen. The probes' client is probe_client.FifoProbe,
the test case with a desk for its class desk.DeskTest."""

import os
import time

from . import desk


# --------------------------------------------------------------------------
# The icon in tint2's tray


def docked(d, pid):
    """The process's icons that tint2 shows: mapped, with a size."""
    return [i for i in d.tray_icons_of(pid) if i["mapped"] and i["geometry"] and i["geometry"][2] > 0]


def wait_docked(d, pid, what="the icon docked in the tray", timeout=10):
    """The one icon of pid in tint2's tray, once it is there."""
    icons = d.wait_for(lambda: docked(d, pid), timeout, what=what)
    if len(icons) != 1:
        raise AssertionError("%d icons of pid %d in the tray: %r" % (len(icons), pid, icons))
    return icons[0]


def wait_undocked(d, pid, what="the icon gone from the tray", timeout=10):
    d.wait_for(lambda: not d.tray_icons_of(pid), timeout, what=what)


def centre(geometry):
    x, y, w, h = geometry
    return x + w // 2, y + h // 2


def inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


# --------------------------------------------------------------------------
# Popup windows (menus, tooltips): mapped windows of the process that the
# window manager does not manage.


def popups(d, pid, exclude=()):
    """Override-redirect windows of pid on the screen, its tray icons left out."""
    managed = set(d.client_list())
    out = []
    for w in d.windows(pid):
        if w in managed or w in exclude or not d.mapped(w):
            continue
        # A docked icon is override-redirect too, but lives inside the panel.
        if d._safe(lambda x, w=w: x.override_redirect(w) and x.query_tree(w)[0] == x.root, False):
            out.append(w)
    return out


def wait_popup(d, pid, exclude=(), what="a popup window", timeout=10):
    return d.wait_for(lambda: popups(d, pid, exclude), timeout, what=what)[0]


# --------------------------------------------------------------------------
# What is drawn


def grab(d, geometry, save_as=None):
    """The screen's pixels inside geometry (x, y, w, h) as rows of (r, g, b);
    also saved as an image when save_as is given."""
    pixels = d.region(*geometry)
    if save_as:
        x, y, w, h = geometry
        d.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), save_as], check=False)
    return pixels


def _brightness(rgb):
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) // 1000


def menu_layout(pixels):
    """Reads a popup menu's entries off its picture.

    The background is the commonest colour. A separator is a line across
    most of the menu's width in one colour other than the background; the
    text of an entry is a band of rows that hold dark pixels (glyph strokes)
    without such a line. Returns [("text", top, bottom) | ("separator", top,
    bottom)] from top to bottom, rows inside the menu's 3-pixel frame only."""
    h = len(pixels)
    w = len(pixels[0]) if h else 0
    counts = {}
    for row in pixels:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    bright = _brightness(background)
    margin = 3
    kinds = []
    for row in pixels[margin:h - margin]:
        inner = row[margin:w - margin]
        run = best = 0
        for a, b in zip(inner, inner[1:]):
            if a == b and a != background:
                run += 1
                best = max(best, run)
            else:
                run = 0
        if best + 1 >= 0.6 * len(inner):
            kinds.append("separator")
        elif sum(1 for p in inner if _brightness(p) < bright - 80) >= 2:
            kinds.append("text")
        else:
            kinds.append(None)
    bands = []
    for i, kind in enumerate(kinds):
        y = i + margin
        if kind and bands and bands[-1][0] == kind and bands[-1][2] == y - 1:
            bands[-1] = (kind, bands[-1][1], y)
        elif kind:
            bands.append((kind, y, y))
    return bands


def wait_stable(fn, settle=0.3, timeout=10):
    """fn() once two reads settle apart give the same value."""
    deadline = time.monotonic() + timeout
    last = fn()
    while True:
        time.sleep(settle)
        now = fn()
        if now == last or time.monotonic() > deadline:
            return now
        last = now


def menus(d, pid, exclude=()):
    """The process's popup menus on the screen: its popups but tooltips."""
    return [w for w in popups(d, pid, exclude) if "_NET_WM_WINDOW_TYPE_TOOLTIP" not in d.window_type(w)]


def wait_menu(d, pid, exclude=(), what="the menu shown", timeout=10):
    return d.wait_for(lambda: menus(d, pid, exclude), timeout, what=what)[0]


def shots_dir():
    """Where screenshots are kept for a person to look at."""
    path = os.environ.get("NIMBET_E2E_SHOTS") or os.path.join(desk.build_dir(), "e2e-shots")
    os.makedirs(path, exist_ok=True)
    return path
