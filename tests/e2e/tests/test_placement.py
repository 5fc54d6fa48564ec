#!/usr/bin/env python3
"""The launcher in its corner beside the panel, and the notes its "Create"
button opens, as the window manager, the panel and the compositor show them."""

import os
import unittest

from harness.desk import Desk
from harness.notes import (ABOVE, BORDER, COMMAND1, INK, PICTURE1, PICTURE2, SKIP_TASKBAR, NotesTest, darkest, program,
                           px, region)
from harness.constants import BACK_COLOUR, LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE, OPACITY_150, blend

NOTE_ON_DESKTOP = blend(BACK_COLOUR)  # #FFFFC0 at 150/255 over #808080


class LauncherPlacement(unittest.TestCase):
    # panel: where the launcher's bottom-right corner goes (the panel's
    # top-left for a bottom or right-hand panel, else the screen's corner)
    CORNERS = [("bottom", (1024, 738)), ("right", (984, 768)), ("top", (1024, 768)), ("none", (1024, 768))]

    def test_bottom_right_corner_beside_the_panel(self):
        for panel, (right, bottom) in self.CORNERS:
            with self.subTest(panel=panel), Desk(panel) as d:
                p = d.start([program()], env={"LC_ALL": "C.UTF-8"})
                w = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + Desk.log(p))[0]
                expected = (right - LAUNCHER_SIZE[0], bottom - LAUNCHER_SIZE[1]) + LAUNCHER_SIZE
                try:
                    d.wait_for(lambda: d.geometry(w) == expected, 5, what="the launcher placed")
                except TimeoutError:
                    pass
                self.assertEqual(d.geometry(w), expected)
                # Borderless: the window manager draws no frame around it.
                self.assertEqual(d.frame_geometry(w), expected)
                self.assertEqual(d.cardinals(w, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0], [0, 0, 0, 0])
                self.assertIn(SKIP_TASKBAR, d.net_wm_state(w), d.xprop(w))
                if panel != "none":
                    self.assertFalse(d.in_taskbar(w), "the launcher has a task button")
                    # The panel is left uncovered: its strip is still tint2's.
                    px_, py_, pw, ph = d.panel_geometry()
                    self.assertFalse(d.colour_near(d.pixel(px_ + pw - 5, py_ + ph - 5), LAUNCHER_BLUE, 8))
                # Opaque, in its own colour, where no control is.
                self.assertEqual(d.pixel(expected[0] + 250, expected[1] + 5), LAUNCHER_BLUE)
                self.assertIsNone(p.poll(), Desk.log(p))


class NotesFromTheLauncher(NotesTest):
    panel = "bottom"

    def test_create_maps_a_translucent_note_in_its_back_colour(self):
        self.screenshot("launcher", self.launcher)
        note = self.create_note()
        x, y, w, h = self.d.geometry(note)
        self.assertEqual((w, h), NOTE_SIZE)
        self.assertEqual(self.d.cardinals(note, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0], [0, 0, 0, 0])
        self.assertIn(SKIP_TASKBAR, self.d.net_wm_state(note))
        self.assertNotIn("_NET_WM_WINDOW_TYPE_UTILITY", self.d.window_type(note))
        self.assertEqual(self.d.opacity(note), OPACITY_150)
        self.assertNotIn(ABOVE, self.d.net_wm_state(note))
        # The note lies over the bare desktop, not over the launcher.
        lx, ly, lw, lh = self.d.geometry(self.launcher)
        self.assertTrue(x + w <= lx or y + h <= ly, "the note covers the launcher")
        # Its body left of the text, and the text box below its line of text:
        # the compositor mixes the back colour with the grey beneath.
        for where, (cx, cy) in (("body", (6, 100)), ("text box", (70, 95))):
            with self.subTest(where=where):
                point = self.client_point(note, cx, cy)
                try:
                    self.d.wait_for(lambda: self.d.colour_near(self.d.pixel(*point), NOTE_ON_DESKTOP), 5,
                                    what="the note drawn at 150/255")
                except TimeoutError:
                    pass
                self.assertColourNear(self.d.pixel(*point), NOTE_ON_DESKTOP)
        # Its own single-line border, inked at the very edge.
        self.assertGreater(self.ink(x, y + 60, 1, 10), INK)
        self.assertGreater(self.ink(x + w - 1, y + 60, 1, 10), INK)
        self.assertEqual(self.ink(x + BORDER, y + 60, 4, 10), 0)
        self.screenshot("note", note)

    def test_tint2_gives_neither_the_launcher_nor_a_note_a_task_button(self):
        helper = self.d.helper("e2e_colour_window")
        if not os.access(helper, os.X_OK):
            self.skipTest("e2e_colour_window is not built")
        note = self.create_note()
        # An ordinary window beside them, which tint2 does list: it marks
        # where it draws the task button on the window itself.
        listed = self.d.start([helper, "#FF0000", "100", "450", "--title", "listed"])
        w = self.d.wait_for(lambda: self.d.client_windows(listed.pid), what="the listed window")[0]
        self.d.wait_for(lambda: self.d.cardinals(w, "_NET_WM_ICON_GEOMETRY"), what="its task button")
        for window in (self.launcher, note):
            self.assertIsNone(self.d.cardinals(window, "_NET_WM_ICON_GEOMETRY"), self.d.xprop(window))
            self.assertFalse(self.d.in_taskbar(window))
        self.d.kill(listed)

    def test_on_top_reaches_only_the_notes_made_after_it(self):
        first = self.create_note()
        self.tick_on_top()
        topmost = self.create_note()
        self.tick_on_top()  # cleared again
        last = self.create_note()
        self.d.wait_for(lambda: ABOVE in self.d.net_wm_state(topmost), 5, what="the second note kept above")
        self.assertNotIn(ABOVE, self.d.net_wm_state(first))
        self.assertNotIn(ABOVE, self.d.net_wm_state(last))
        self.assertNotIn(ABOVE, self.d.net_wm_state(self.launcher))
        for note in (first, topmost, last):
            self.assertTrue(self.d.mapped(note))
            self.assertEqual(self.d.opacity(note), OPACITY_150)

    def test_swatches_show_the_note_colours(self):
        # The launcher's swatches hold the colours the next note takes.
        lx, ly, _, _ = self.d.geometry(self.launcher)
        for swatch, colour in ((PICTURE1, BACK_COLOUR), (PICTURE2, (0, 0, 0))):
            with self.subTest(swatch=swatch):
                left, top, width, height = swatch
                self.assertEqual(self.d.pixel(lx + px(left + width // 2), ly + px(top + height // 2)), colour)
        # "Create" carries its caption in dark letters.
        left, top, width, height = COMMAND1
        self.assertLess(darkest(region(self.d, lx + px(left), ly + px(top), px(width), px(height))), 200)


if __name__ == "__main__":
    unittest.main()
