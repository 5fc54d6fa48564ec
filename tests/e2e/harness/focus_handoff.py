"""Where the keyboard's focus goes when one of the program's windows that had
it goes away, as a keyboard user meets it: the colour dialog closed with
Escape and with Return (back to the launcher), a note closed with its Close
button from the keyboard (to the other note, the program's window highest
under it), the last note hidden till a
reminder from the keyboard (to the launcher). Each hand-off is read from the
X server's input focus, where the keys go, and from _NET_ACTIVE_WINDOW; the
keys pressed after a hand-off reach the window that took the focus only if
it really has it.

    found = hand_offs(helper)   # helper: a NotesTest with only its launcher shown
    found["ok"]                 # True, False, or None where no key reaches the program
    found["steps"]              # [(what, expected name, name of where the focus went)]
    found["text"]
"""

from .notes import PICTURE2

# From a note's text: Ctrl+Tab to the strip's first button (Roll Up), then
# Tab along Close, Set Window Position, Hide Till Reminder.
TO_CLOSE = ["ctrl+Tab", "Tab"]
TO_HIDE = ["ctrl+Tab", "Tab", "Tab", "Tab"]


class NoKeyboard(Exception):
    """The desk gives the program's windows no keyboard focus at all."""


def input_focus(d):
    """The window the X server sends the keys to (None: none, or the root)."""
    out = d.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
    return int(out) if out.isdigit() else None


def _focus_in(d, w):
    """Whether the keys go to w: the input focus on w or on a window inside it."""
    f = input_focus(d)
    return f == w or (f is not None and d.top_level(f) == d.top_level(w) and d.top_level(w) is not None)


def name_of(h, w, names):
    if w is None or w == 0:
        return "no window"
    for known, name in names.items():
        if w == known or (h.d.top_level(w) is not None and h.d.top_level(w) == h.d.top_level(known)):
            return name
    if w in h.d.windows(h.proc.pid):
        return "another window of the program (%#x)" % w
    title = (h.d.net_wm_name(w) or h.d.wm_name(w)) if h.d.exists(w) else None
    return "%#x%s" % (w, " (%s)" % title if title else "")


def _wait_focus(h, w, timeout=5):
    try:
        h.d.wait_for(lambda: _focus_in(h.d, w), timeout)
        return True
    except TimeoutError:
        return False


def _wait_drawn(h):
    """Until the launcher is drawn as it is: a desk that fades it in (Cinnamon)
    takes no click meanwhile. Where the screen cannot be read, at once."""
    def drawn():
        try:
            return h.launcher_in_place()
        except RuntimeError:
            return True
    h.d.wait_for(drawn, 10, what="the launcher drawn")


def _key(h, keys):
    for k in keys:
        h.d.key(k)


def hand_offs(h):
    """Measures each hand-off in turn; a failed one is named, the rest still measured."""
    d = h.d
    launcher = h.launcher
    names = {launcher: "the launcher"}
    _wait_drawn(h)
    steps = []

    def went(what, expected):
        ok = _wait_focus(h, expected)
        got = input_focus(d)
        active = d.active_window()
        seen = names.get(expected) if ok else name_of(h, got, names)
        if ok and active not in (None, 0) and not _same(d, active, expected):
            # Keys there, yet the window manager names another window active.
            ok, seen = False, "%s, active %s" % (seen, name_of(h, active, names))
        steps.append((what, names[expected], seen, ok))
        return ok

    # The text-colour swatch, black, the colour the dialog starts at: however it
    # closes, the notes made later keep their colours.
    for close in ("Escape", "Return"):
        before = set(h.mapped_windows())
        h.click_launcher(PICTURE2)
        dialog = d.wait_for(lambda: [w for w in h.mapped_windows() if w not in before], 10,
                            what="the colour dialog")[0]
        names[dialog] = "the colour dialog"
        if not _wait_focus(h, dialog):
            raise NoKeyboard("the colour dialog never had the keyboard (focus on %s)" %
                             name_of(h, input_focus(d), names))
        _key(h, [close])
        d.wait_for(lambda: not d.mapped(dialog), 5, what="the colour dialog closed by %s" % close)
        went("colour dialog (%s)" % close, launcher)

    first = h.create_note()
    second = h.create_note()
    names[first], names[second] = "the other note", "the closed note"
    # The second moved off the first (a tiling window manager puts both in
    # one place), then into the first note's text and the second's, as a
    # person clicks where they will type: the first is then the program's
    # highest window under the second (the click on "Create" raised the
    # launcher above it).
    x, y, _, _ = d.geometry(second)
    dx = -200 if x >= 250 else 200
    sx, sy = h.client_point(second, 6, 60)
    d.drag(sx, sy, sx + dx, sy, steps=8)
    d.wait_for(lambda: d.geometry(second)[0] == x + dx, 5, what="the second note moved off the first")
    h.d.click(*h.client_point(first, 60, 70))
    _wait_focus(h, first)
    h.d.click(*h.client_point(second, 60, 70))
    if not _wait_focus(h, second):
        raise NoKeyboard("a click into a note gave it no keyboard (focus on %s)" %
                         name_of(h, input_focus(d), names))
    _key(h, TO_CLOSE + ["space"])
    d.wait_for(lambda: not d.exists(second) or not d.mapped(second), 5, what="the note closed by its Close")
    h.notes.remove(second)
    if went("Close", first):
        # The keys that hide the note reach it only if it has the focus.
        names[first] = "the hidden note"
        _key(h, TO_HIDE + ["space"])
        try:
            d.wait_for(lambda: not d.mapped(first), 5)
            went("Hide Till Reminder", launcher)
        except TimeoutError:
            steps.append(("Hide Till Reminder", "the launcher", "not hidden: the keys did not reach the note", False))
    else:
        steps.append(("Hide Till Reminder", "the launcher", "not tried: the note had no focus", False))
    ok = all(s[3] for s in steps)
    text = "; ".join("%s: %s" % (what, seen if good else "%s, not %s" % (seen, want))
                     for what, want, seen, good in steps)
    return {"ok": ok, "steps": steps, "text": text}


def _same(d, a, b):
    return a == b or (d.top_level(a) is not None and d.top_level(a) == d.top_level(b))


def measure(h):
    """hand_offs, with a desk that gives no keyboard reported as such."""
    try:
        return hand_offs(h)
    except NoKeyboard as e:
        return {"ok": None, "steps": [], "text": "no keyboard reaches the program: %s" % e}
