"""Whether a note that its reminder brings back is seen: another program's
window (xmessage), active, covers the note's place while the note is hidden;
when "Remind At" fires the note must come up above that window, in the
window manager's stacking list and on the screen, and the focus must stay
in that window.

    seen = cover_and_remind(helper, note)   # helper: a NotesTest
    seen["ok"], seen["above"], seen["drawn"], seen["focus_kept"], seen["text"]
    d.kill(seen["cover_proc"])

Where the screen cannot be read (XWayland's root on kwin_wayland and
mutter), the reminder panel is worked without looking: the clicks reach the
note in order, and the note hiding, then coming back at the time typed,
shows that they did; "above" is then the window manager's stacking alone.
Where the compositor draws its windows in an order of its own (a desk whose
draws_x_stacking is False: sway), what is drawn decides, and the X stacking
is only reported.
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


def screen_readable(d):
    """Whether the screen's pixels can be read on this desk."""
    try:
        d.pixel(0, 0)
        return True
    except RuntimeError as e:
        if "unable to read X window image" in str(e):
            return False
        raise


def wait_panel(h, note, shown, readable, what):
    """Waits until the reminder panel is shown (or gone) where it can be seen."""
    if readable:
        h.d.wait_for(lambda: h.panel_shown(note) == shown, 5, what=what)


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


def _named(d, h, note, win, w):
    """Who holds the focus, in the words of the scenario."""
    if w is None:
        return "none"
    if w == win:
        return "xmessage"
    if w == note:
        return "the note"
    if w == h.launcher:
        return "the launcher"
    wm_class = d.wm_class(w)
    return "window %d%s" % (w, " (%s)" % wm_class[1] if wm_class else "")


def cover_and_remind(h, note):
    """Hide the note till a reminder, cover its place with an active
    xmessage meanwhile, and measure what the reminder's firing does.
    h: a NotesTest with h.d the desk. Returns a dict of the findings."""
    d = h.d
    if not shutil.which("xmessage"):
        raise NotSeen("xmessage is not installed (x11-utils)")
    place = d.geometry(note)
    readable = screen_readable(d)
    proc = None
    for lead in LEADS:
        h.press_title_button(note, REMINDERS)
        wait_panel(h, note, True, readable, "the reminder panel shown")
        moment = math.ceil(time.time()) + lead
        h.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
        h.panel_click(note, OPTION2)
        h.panel_click(note, LABEL4, dx=5, dy=5)
        wait_panel(h, note, False, readable, "the reminder panel closed")
        h.press_title_button(note, HIDE)
        d.wait_for(lambda: not d.mapped(note), 5, what="the note hidden")
        if proc:
            d.kill(proc)
        proc, win = cover(h, place)
        under = d.pixel(place[0] + 1 + PROBE[0], place[1] + 1 + PROBE[1]) if readable else None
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
    if readable:
        try:
            d.wait_for(drawn, 3)
        except TimeoutError:
            pass
    # Time for a window manager that restacks or hands the focus on late.
    time.sleep(0.5)
    seen = d.pixel(*point) if readable else None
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
        "drawn": readable and (Desk.colour_near(seen, blended) or Desk.colour_near(seen, plain)),
        "covered": readable and Desk.colour_near(seen, COVER),
        "listed_above": listed,
        "tree_above": tree,
        "active": active,
        "cover": win,
        "cover_proc": proc,
        "focus_kept": active == win and focus not in mine,
    }
    stacked = tree is True and listed is not False
    drawn_in_x_order = getattr(d, "draws_x_stacking", True)
    # Seen above: drawn there, and stacked there where that is the order drawn.
    result["above"] = (result["drawn"] and (stacked or not drawn_in_x_order)) if readable else stacked
    result["ok"] = bool(result["above"] and result["focus_kept"]) if readable or drawn_in_x_order else None
    result["text"] = "%s; %s%s; focus %s; %s" % (
        {True: "above xmessage in _NET_CLIENT_LIST_STACKING", False: "below xmessage in _NET_CLIENT_LIST_STACKING",
         None: "no stacking list"}[listed],
        {True: "above it on the screen's stack", False: "below it on the screen's stack",
         None: "frames not found"}[tree],
        "" if drawn_in_x_order else " (XWayland's, not the order the compositor draws)",
        "kept by xmessage" if result["focus_kept"] else "moved (active: %s; input focus: %s)" % (
            _named(d, h, note, win, active), _named(d, h, note, win, focus)),
        "drawn #%02X%02X%02X over #%02X%02X%02X" % (seen + COVER) if readable
        else "not read off the screen (XWayland's root cannot be read here)")
    return result
