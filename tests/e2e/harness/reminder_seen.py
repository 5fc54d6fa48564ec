"""Whether a note that its reminder brings back is seen: another program's
window (xmessage), active, covers the note's place while the note is hidden;
when "Remind At" fires the note must come up above that window, in the
window manager's stacking list and on the screen, and the focus must stay
in that window.

    seen = cover_and_remind(helper, note)   # helper: a NotesTest
    seen["above"], seen["drawn"], seen["focus_kept"], seen["text"]
    d.kill(seen["cover_proc"])
"""

import math
import shutil
import time

from .desk import Desk
from .notes import HIDE, LABEL4, OPTION2, REMINDERS, TEXT3
from .constants import BACK_COLOUR, blend

# xmessage's background: far from the note's colour and from the desktop's.
COVER = (0x40, 0x60, 0xA0)
# Beyond the note on every side, so that a title bar the window manager adds
# above the cover still leaves the note's whole place covered.
MARGIN = 40
# Seconds from typing the reminder's time to its moment: the cover has to be
# up and active before it. A slow desk gets a longer one on the next try.
LEADS = (6, 10, 16)
# A point of the note's back colour: x, y pixels into its client area.
PROBE = (6, 100)


class NotSeen(AssertionError):
    """The measurement itself could not be made (no cover, never hidden in time)."""


def _cover_windows(d):
    r = d.run(["xdotool", "search", "--onlyvisible", "--class", "xmessage"], check=False)
    return [int(w) for w in r.stdout.split() if w.isdigit()]


def _tree_order(d, a, b):
    """True when a's frame lies above b's among the root's children (bottom
    to top), False when below, None when either is not found."""
    fa, fb = d.top_level(a), d.top_level(b)
    children = d._safe(lambda x: x.query_tree(x.root)[1], []) or []
    if fa not in children or fb not in children:
        return None
    return children.index(fa) > children.index(fb)


def _contains(outer, inner):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and outer[0] + outer[2] >= inner[0] + inner[2]
            and outer[1] + outer[3] >= inner[1] + inner[3])


def cover(h, place):
    """Start xmessage over the rectangle place, click into it as a person
    would to work in it, wait until it is the active window: its window."""
    d = h.d
    x, y, w, hh = place
    before = set(_cover_windows(d))
    proc = d.start(["xmessage", "-bg", "#%02X%02X%02X" % COVER, "-geometry", "%dx%d+%d+%d" % (
        w + 2 * MARGIN, hh + 2 * MARGIN, max(0, x - MARGIN), max(0, y - MARGIN)), "a window of another program"],
        name="xmessage")
    win = d.wait_for(lambda: [c for c in _cover_windows(d) if c not in before], 10, what="xmessage mapped")[0]
    d.wait_for(lambda: d.geometry(win), 5, what="xmessage's geometry")
    if not _contains(d.geometry(win), place):
        # A window manager that placed it by its own rules: moved over the place.
        d.run(["xdotool", "windowmove", win, max(0, x - MARGIN), max(0, y - MARGIN)], check=False)
        d.wait_for(lambda: _contains(d.geometry(win), place), 5,
                   what="xmessage over the note's place %s: it is at %s" % (place, d.geometry(win)))
    # A click on its text, away from its button: the user works in it.
    gx, gy, gw, _ = d.geometry(win)
    d.click(gx + gw // 2, gy + 8)
    d.wait_for(lambda: d.active_window() == win, 5, what="xmessage active (active: %s)" % d.active_window())
    return proc, win


def cover_and_remind(h, note):
    """Hide the note till a reminder, cover its place with an active
    xmessage meanwhile, and measure what the reminder's firing does.
    h: a NotesTest with h.d the desk. Returns a dict of the findings."""
    d = h.d
    if not shutil.which("xmessage"):
        raise NotSeen("xmessage is not installed (x11-utils)")
    place = d.geometry(note)
    proc = None
    for lead in LEADS:
        h.press_title_button(note, REMINDERS)
        d.wait_for(lambda: h.panel_shown(note), 5, what="the reminder panel shown")
        moment = math.ceil(time.time()) + lead
        h.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
        h.panel_click(note, OPTION2)
        h.panel_click(note, LABEL4, dx=5, dy=5)
        d.wait_for(lambda: not h.panel_shown(note), 5, what="the reminder panel closed")
        h.press_title_button(note, HIDE)
        d.wait_for(lambda: not d.mapped(note), 5, what="the note hidden")
        if proc:
            d.kill(proc)
        proc, win = cover(h, place)
        under = d.pixel(place[0] + 1 + PROBE[0], place[1] + 1 + PROBE[1])
        if time.time() < moment - 0.5:
            break
        # Covered too late to tell: let it fire, then again with more time.
        d.wait_for(lambda: d.mapped(note), moment - time.time() + 10, what="the note back")
    else:
        raise NotSeen("could not hide and cover the note before its reminder was due")
    d.wait_for(lambda: d.mapped(note), moment - time.time() + 10, what="the note back at its reminder")
    point = (place[0] + 1 + PROBE[0], place[1] + 1 + PROBE[1])
    blended, plain = blend(BACK_COLOUR, under=COVER), BACK_COLOUR

    def drawn():
        p = d.pixel(*point)
        return Desk.colour_near(p, blended) or Desk.colour_near(p, plain)
    try:
        d.wait_for(drawn, 3)
    except TimeoutError:
        pass
    # Time for a window manager that restacks or hands the focus on late.
    time.sleep(0.5)
    seen = d.pixel(*point)
    stacking = d.stacking()
    listed = None
    if note in stacking and win in stacking:
        listed = stacking.index(note) > stacking.index(win)
    tree = _tree_order(d, note, win)
    active = d.active_window()
    focus = d.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
    focus = int(focus) if focus.isdigit() else None
    mine = set(d.windows(h.proc.pid)) | {note, h.launcher}
    result = {
        "under": under,
        "seen": seen,
        "drawn": Desk.colour_near(seen, blended) or Desk.colour_near(seen, plain),
        "covered": Desk.colour_near(seen, COVER),
        "listed_above": listed,
        "tree_above": tree,
        "active": active,
        "cover": win,
        "cover_proc": proc,
        "focus_kept": active == win and focus not in mine,
    }
    result["above"] = tree is True and listed is not False
    result["text"] = "%s; %s; focus %s; drawn %s over #%02X%02X%02X" % (
        {True: "above xmessage in _NET_CLIENT_LIST_STACKING", False: "below xmessage in _NET_CLIENT_LIST_STACKING",
         None: "no stacking list"}[listed],
        {True: "above it on the screen's stack", False: "below it on the screen's stack",
         None: "frames not found"}[tree],
        "kept by xmessage" if result["focus_kept"] else "moved (active %s, input focus %s)" % (active, focus),
        "#%02X%02X%02X" % seen, *COVER)
    return result
