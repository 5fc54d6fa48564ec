#!/usr/bin/env python3
"""The launcher and the notes on each window manager, one desk a class:
placed, frameless, off the task list, at their sizes, translucent, moved by
the body and the text, sized by the grip. The same checks on every desk, so
that a change for one cannot quietly change what another shows."""

import time
import unittest

from harness.notes import SKIP_TASKBAR, NotesTest
from harness.constants import BACK_COLOUR, LAUNCHER_SIZE, NOTE_SIZE, OPACITY_150, blend

HOLDS = [("body", (6, 60)), ("text", (60, 70))]


class DeskChecks:
    """What every desk must show; mixed into a NotesTest with its wm."""

    wm_cancels_moveresize = True

    def work_area(self):
        x, y, w, h = self.d.expected_workarea()
        return x, y, x + w, y + h

    def assertFrameless(self, w):
        g = self.d.geometry(w)
        self.assertEqual(self.d.outer_geometry(w), g, "the window manager framed it")
        self.assertEqual(self.d.cardinals(w, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0], [0, 0, 0, 0])

    def assertLauncherInTheCorner(self):
        _, _, right, bottom = self.work_area()
        self.wait_geometry(self.launcher, (right - LAUNCHER_SIZE[0], bottom - LAUNCHER_SIZE[1]) + LAUNCHER_SIZE,
                           "the launcher in the corner")
        self.assertFrameless(self.launcher)
        self.assertIn(SKIP_TASKBAR, self.d.net_wm_state(self.launcher))
        self.assertFalse(self.d.in_taskbar(self.launcher))

    def test_the_launcher_floats_in_the_work_area_corner_frameless_and_off_the_task_list(self):
        self.assertLauncherInTheCorner()

    def test_a_note_floats_at_its_size_frameless_translucent_and_off_the_task_list(self):
        note = self.create_note()
        x, y, w, h = self.d.geometry(note)
        self.assertEqual((w, h), NOTE_SIZE)
        left, top, right, bottom = self.work_area()
        self.assertTrue(left <= x and top <= y and x + w <= right and y + h <= bottom, (x, y, w, h))
        self.assertFrameless(note)
        self.assertIn(SKIP_TASKBAR, self.d.net_wm_state(note))
        self.assertFalse(self.d.in_taskbar(note))
        self.assertEqual(self.d.opacity(note), OPACITY_150)
        point = self.client_point(note, 6, 100)
        try:
            self.d.wait_for(lambda: self.d.colour_near(self.d.pixel(*point), blend(BACK_COLOUR)), 5,
                            what="the note drawn at 150/255")
        except TimeoutError:
            pass
        self.assertColourNear(self.d.pixel(*point), blend(BACK_COLOUR))
        # The launcher, there before it, is still where it was.
        self.assertLauncherInTheCorner()

    def test_the_body_and_the_text_move_a_note_and_the_grip_sizes_it(self):
        note = self.create_note()
        for where, (cx, cy) in HOLDS:
            with self.subTest(hold=where):
                x0, y0, w, h = self.d.geometry(note)
                dx, dy = (-70, -50) if where == "body" else (90, 40)
                sx, sy = self.client_point(note, cx, cy)
                self.d.drag(sx, sy, sx + dx, sy + dy, steps=8)
                self.wait_geometry(note, (x0 + dx, y0 + dy, w, h), "dragged by the %s" % where)
        x0, y0, w0, h0 = self.d.geometry(note)
        gx, gy = self.grip_centre(note)
        self.d.drag(gx, gy, gx + 60, gy + 45, steps=8)
        self.wait_geometry(note, (x0, y0, w0 + 60, h0 + 45), "sized by the grip")
        # Sized, it is still a floating, frameless window.
        self.assertFrameless(note)

    def test_a_quick_click_on_the_grip_sizes_nothing_then_or_at_the_next_click(self):
        # Pressed and released at once, the button is up before the window
        # manager could take the pointer: it must not go on sizing the note
        # with the pointer, nor size it at the next click elsewhere.
        if not self.wm_cancels_moveresize:
            self.skipTest("%s ignores _NET_WM_MOVERESIZE_CANCEL: a release between the program's look at the "
                          "button and the window manager's grab still leaves it sizing" % self.kind)
        note = self.create_note()
        before = self.d.geometry(note)
        left, top, _, _ = self.work_area()
        for _ in range(3):
            gx, gy = self.grip_centre(note)
            # Pauses in which nothing may size the note.
            self.d.click(gx, gy)
            time.sleep(0.3)
            self.d.move(gx - 60, gy - 50)
            time.sleep(0.3)
            self.assertEqual(self.d.geometry(note), before, "sized by the pointer after a click on the grip")
            self.d.click(left + 5, top + 5)
            time.sleep(0.3)
            self.assertEqual(self.d.geometry(note), before, "sized by the next click")
            self.assertTrue(self.alive())


class OnOpenbox(DeskChecks, NotesTest):
    kind = "openbox"


class OnXfce(DeskChecks, NotesTest):
    kind = "xfce"


class OnI3(DeskChecks, NotesTest):
    kind = "i3"
    wm_cancels_moveresize = False


if __name__ == "__main__":
    unittest.main()
