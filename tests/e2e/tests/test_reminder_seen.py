#!/usr/bin/env python3
"""A note that its reminder brings back is seen: it comes up above the
window the user works in (another program's, covering the note's place),
and the focus stays in that window."""

import unittest

from harness.notes import NotesTest
from harness.reminder_seen import COVER, cover_and_remind

# Away from the screen's edges, the panel and the launcher, with room for
# the cover around it.
LEFT_AT = (400, 300)


class ReminderSeen(NotesTest):
    locale = "C.UTF-8"  # long time format %H:%M:%S

    def test_back_above_the_active_window_that_covers_it(self):
        note = self.create_note()
        x0, y0, w, h = self.d.geometry(note)
        sx, sy = self.client_point(note, 6, 60)
        self.d.drag(sx, sy, sx + LEFT_AT[0] - x0, sy + LEFT_AT[1] - y0, steps=8)
        self.wait_geometry(note, LEFT_AT + (w, h), "dragged to the middle")
        seen = cover_and_remind(self, note)
        self.screenshot("back")
        self.assertEqual(seen["under"], COVER, "the cover did not show over the note's place")
        self.assertTrue(seen["listed_above"], seen["text"])
        self.assertTrue(seen["tree_above"], seen["text"])
        self.assertTrue(seen["drawn"], seen["text"])
        self.assertTrue(seen["focus_kept"], seen["text"])
        self.assertIn("_NET_WM_STATE_DEMANDS_ATTENTION", self.d.net_wm_state(note))
        self.assertTrue(self.alive())


if __name__ == "__main__":
    unittest.main()
