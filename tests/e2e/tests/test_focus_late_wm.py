#!/usr/bin/env python3
"""The keyboard's focus stays where the program gave it even when the window
manager's own fallback comes late. When a focused window goes, openbox
focuses its own window if it finds no other to take; on a loaded machine
that request can reach the X server after the program has given its next
window the focus, and the keys then reach nothing (seen in openbox's
--debug-focus log: the launcher focused, then the focus gone "to a black
hole", openbox's own window). Here that late request is made for openbox
right after each hand-off: the colour dialog closed (back to the launcher),
a note closed (to the other note), the last note hidden till a reminder (to
the launcher); the program must take the focus back."""

import unittest

from harness.focus_handoff import TO_CLOSE, TO_HIDE, _focus_in, _same, input_focus, name_of
from harness.notes import NotesTest, PICTURE2


class OnOpenbox(NotesTest):
    kind = "openbox"

    def wm_window(self):
        found = self.d._xcall(lambda x: x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK"))
        self.assertTrue(found, "openbox names no window of its own")
        return found[0]

    def has_it(self, window):
        """The keys reach the window and openbox names it active."""
        return _focus_in(self.d, window) and _same(self.d, self.d.active_window(), window)

    def hand_off(self, what, window, names):
        d = self.d
        d.wait_for(lambda: self.has_it(window), 5, what="%s focused after %s" % (names[window], what))
        # openbox's late fallback: its own window focused as of the present.
        d.run(["xdotool", "windowfocus", str(self.wm_window())])
        try:
            d.wait_for(lambda: self.has_it(window), 5)
        except TimeoutError:
            self.fail("after %s the focus stayed on %s, not %s" % (
                what, name_of(self, input_focus(d), names), names[window]))

    def test_the_focus_comes_back_from_the_window_managers_late_fallback(self):
        d = self.d
        names = {self.launcher: "the launcher", self.wm_window(): "openbox's own window"}
        for close in ("Escape", "Return"):
            with self.subTest(after="colour dialog (%s)" % close):
                before = set(self.mapped_windows())
                self.click_launcher(PICTURE2)
                dialog = d.wait_for(lambda: [w for w in self.mapped_windows() if w not in before], 10,
                                    what="the colour dialog")[0]
                names[dialog] = "the colour dialog"
                d.wait_for(lambda: _focus_in(d, dialog), 5, what="the colour dialog focused")
                d.key(close)
                d.wait_for(lambda: not d.exists(dialog) or not d.mapped(dialog), 5, what="the colour dialog closed")
                self.hand_off("the colour dialog (%s)" % close, self.launcher, names)

        first = self.create_note()
        second = self.create_note()
        names[first], names[second] = "the other note", "the closed note"
        # The second moved off the first, and the first clicked into before
        # the second: the highest of the program's windows under it.
        x, y, _, _ = d.geometry(second)
        dx = -200 if x >= 250 else 200
        sx, sy = self.client_point(second, 6, 60)
        d.drag(sx, sy, sx + dx, sy, steps=8)
        d.wait_for(lambda: d.geometry(second)[0] == x + dx, 5, what="the second note moved off the first")
        d.click(*self.client_point(first, 60, 70))
        d.wait_for(lambda: _focus_in(d, first), 5, what="the first note focused")
        d.click(*self.client_point(second, 60, 70))
        d.wait_for(lambda: _focus_in(d, second), 5, what="the second note focused")
        steps = [
            ("Close", second, TO_CLOSE, first),
            ("Hide Till Reminder", first, TO_HIDE, self.launcher),
        ]
        for what, going, keys, expected in steps:
            done = False
            with self.subTest(after=what):
                for k in keys + ["space"]:
                    d.key(k)
                d.wait_for(lambda: not d.exists(going) or not d.mapped(going), 5, what="the note gone by %s" % what)
                if going in self.notes:
                    self.notes.remove(going)
                self.hand_off(what, expected, names)
                done = True
            if not done:
                break  # the next keys would reach no note
        self.assertTrue(self.alive())


if __name__ == "__main__":
    unittest.main()
