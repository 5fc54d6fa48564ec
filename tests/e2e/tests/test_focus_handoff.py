#!/usr/bin/env python3
"""A keyboard user is never left reaching nothing: when one of the
program's windows that had the focus goes (the colour dialog closed, a note
closed or hidden from the keyboard), the focus goes to the program's window
highest in the stacking, the launcher once no note is left, on each window manager; the keys
pressed next reach that window."""

import unittest

from harness.focus_handoff import hand_offs
from harness.notes import NotesTest

EXPECTED = [
    ("colour dialog (Escape)", "the launcher"),
    ("colour dialog (Return)", "the launcher"),
    ("Close", "the other note"),
    ("Hide Till Reminder", "the launcher"),
]


class HandOffs:
    def test_the_focus_goes_to_the_next_window_when_one_goes(self):
        found = hand_offs(self)
        self.screenshot("after")
        self.assertEqual([(what, want) for what, want, _, _ in found["steps"]], EXPECTED)
        for what, want, seen, ok in found["steps"]:
            with self.subTest(after=what):
                self.assertTrue(ok, "after %s the focus went to %s, not %s" % (what, seen, want))
        self.assertTrue(self.alive())


class OnOpenbox(HandOffs, NotesTest):
    kind = "openbox"


class OnXfce(HandOffs, NotesTest):
    kind = "xfce"


class OnI3(HandOffs, NotesTest):
    kind = "i3"


if __name__ == "__main__":
    unittest.main()
