#!/usr/bin/env python3
"""A note's title strip, moving and sizing, driven with xdotool as a person's
mouse, seen through the window manager and the screen."""

import time
import unittest

from harness.notes import ABOVE, CLOSE, HIDE, INK, ON_TOP, ROLL, REMINDERS, SKIP_TASKBAR, NotesTest
from harness.constants import NOTE_SIZE, OPACITY_150, ROLLED_HEIGHT

# Where a note is taken hold of, in pixels of its client area: the form's
# own body left of the text box, and the text box itself.
HOLDS = [("body", (6, 60)), ("text", (60, 70))]
# Places to drag the note to (its new top-left), away from the screen's
# edges, the panel and the launcher, where openbox would snap or resist.
TARGETS = [(120, 100), (430, 320)]


def far_target(g):
    """Of TARGETS, the one farther from the note's place g."""
    return max(TARGETS, key=lambda t: abs(t[0] - g[0]) + abs(t[1] - g[1]))


class Dragging(NotesTest):
    def test_dragging_the_body_or_the_text_moves_the_note_by_the_distance_dragged(self):
        note = self.create_note()
        for where, (cx, cy) in HOLDS:
            with self.subTest(hold=where):
                x0, y0, w, h = self.d.geometry(note)
                tx, ty = far_target((x0, y0))
                sx, sy = self.client_point(note, cx, cy)
                self.d.drag(sx, sy, sx + tx - x0, sy + ty - y0, steps=8)
                self.wait_geometry(note, (tx, ty, w, h), "dragged by %s" % where)
                # The button is up: the pointer crossing the note leaves it be.
                self.d.move(sx + tx - x0 + 20, sy + ty - y0 + 10)
                self.d.move(sx + tx - x0 - 20, sy + ty - y0 - 10)
                time.sleep(0.3)  # a while in which the hover must not move it
                self.assertEqual(self.d.geometry(note), (tx, ty, w, h), "moved by a hover")

    def test_a_right_button_drag_moves_nothing(self):
        note = self.create_note()
        for where, (cx, cy) in HOLDS:
            with self.subTest(hold=where):
                before = self.d.geometry(note)
                sx, sy = self.client_point(note, cx, cy)
                self.d.drag(sx, sy, sx + 90, sy + 70, button=3, steps=8)
                time.sleep(0.3)  # the menu, if any: the body shows none
                self.d.key("Escape")  # the text box's own context menu
                time.sleep(0.2)  # a while in which nothing may move
                self.assertEqual(self.d.geometry(note), before)
                self.assertTrue(self.d.mapped(note))

    def test_the_grip_resizes_and_the_strip_follows_the_right_edge(self):
        note = self.create_note()
        x0, y0, w0, h0 = self.d.geometry(note)
        gx, gy = self.grip_centre(note)
        self.d.drag(gx, gy, gx + 60, gy + 45, steps=8)
        self.wait_geometry(note, (x0, y0, w0 + 60, h0 + 45), "resized from the grip")
        self.screenshot("resized", note)
        # The glyphs moved with the right edge: the close glyph is drawn at its
        # new place, and where the strip was, nothing is left.
        self.assertGreater(self.ink(*self.title_button_box(note, CLOSE)), INK)
        _, cy, _, _ = self.title_button_box(note, CLOSE)
        old_left, _, _, _ = self.title_button_box(note, REMINDERS, width=w0)
        new_left, _, _, _ = self.title_button_box(note, REMINDERS)
        self.assertEqual(self.ink(old_left, cy, new_left - old_left - 2, 11), 0, "glyphs left behind")
        # The grip went with the corner.
        gx, gy = self.grip_centre(note)
        self.assertGreater(self.ink(gx - 4, gy - 4, 8, 8), INK)
        # And the close glyph works where it now is.
        self.press_title_button(note, CLOSE)
        self.d.wait_for(lambda: not self.d.exists(note), 5, what="the resized note closed")
        self.assertTrue(self.alive())


class TitleStrip(NotesTest):
    def test_roll_up_to_24_pixels_and_down_to_the_height_before(self):
        note = self.create_note()
        x, y, w, h = self.d.geometry(note)
        # Sized first, so the height to come back to is not the designed one.
        gx, gy = self.grip_centre(note)
        self.d.drag(gx, gy, gx, gy + 40, steps=5)
        self.wait_geometry(note, (x, y, w, h + 40), "made taller")
        self.press_title_button(note, ROLL)
        self.wait_geometry(note, (x, y, w, ROLLED_HEIGHT), "rolled up")
        time.sleep(0.3)  # the window manager keeps it so a while later
        self.assertEqual(self.d.geometry(note), (x, y, w, ROLLED_HEIGHT))
        # Rolled up, the strip is still there to roll it down again.
        self.assertGreater(self.ink(*self.title_button_box(note, ROLL)), INK)
        self.press_title_button(note, ROLL)
        self.wait_geometry(note, (x, y, w, h + 40), "rolled down")

    def test_on_top_toggles_keep_above_on_the_same_window(self):
        note = self.create_note()
        self.assertNotIn(ABOVE, self.d.net_wm_state(note))
        for above in (True, False, True):
            with self.subTest(above=above):
                self.press_title_button(note, ON_TOP)
                self.d.wait_for(lambda: (ABOVE in self.d.net_wm_state(note)) == above, 5,
                                what="keep-above %s: %s" % (above, self.d.net_wm_state(note)))
                # The same window, still off the task list and translucent.
                self.assertTrue(self.d.mapped(note))
                self.assertIn(note, self.mapped_windows())
                self.assertIn(SKIP_TASKBAR, self.d.net_wm_state(note))
                self.assertEqual(self.d.opacity(note), OPACITY_150)

    def test_hide_unmaps_the_note_and_the_program_keeps_it(self):
        note = self.create_note()
        other = self.create_note()
        self.press_title_button(note, HIDE)
        self.d.wait_for(lambda: not self.d.mapped(note), 5, what="the note hidden")
        time.sleep(0.3)  # a while in which the window must stay
        self.assertTrue(self.d.exists(note), "the hidden note's window is gone")
        self.assertEqual(self.d.x.map_state(note), 0)
        self.assertTrue(self.alive())
        self.assertTrue(self.d.mapped(other))
        self.assertTrue(self.d.mapped(self.launcher))

    def test_close_destroys_that_note_only(self):
        note = self.create_note()
        other = self.create_note()
        self.press_title_button(note, CLOSE)
        self.d.wait_for(lambda: not self.d.exists(note), 5, what="the note's window destroyed")
        time.sleep(0.3)  # a while in which the rest must stay
        self.assertTrue(self.alive())
        self.assertEqual(sorted(self.mapped_windows()), sorted([self.launcher, other]))
        self.assertEqual(self.d.geometry(other)[2:], NOTE_SIZE)


if __name__ == "__main__":
    unittest.main()
