#!/usr/bin/env python3
"""Two screens that change while the program runs (Xorg's dummy driver,
xrandr): the launcher beside the panel of whichever screen is the primary,
"Create" there, and notes that a screen turned off or made smaller leaves
behind brought back whole onto one that is there."""

import unittest

from harness.screens import LEFT, RIGHT, ScreensTest, corner, inside
from harness.constants import NOTE_SIZE


class PrimaryOnTheLeft(ScreensTest):
    def test_launcher_follows_the_primary_and_create_works_on_either(self):
        self.assert_launcher_at(corner(LEFT), "beside the panel of the left primary")
        self.create_note()
        self.screenshot("primary-left")
        self.xrandr("--output", "DUMMY1", "--primary")
        self.wait_workarea((0, 0, 2304, 738))
        self.assert_launcher_at(corner(RIGHT), "beside the panel of the right primary")
        note = self.create_note()
        self.screenshot("primary-right")
        self.assertTrue(self.alive())
        self.assertEqual(len(self.mapped_windows()), 3)
        self.assertIsNotNone(self.d.geometry(note))

    def test_a_screen_turned_off_gives_back_its_notes_whole(self):
        away, stays = self.create_note(), self.create_note()
        self.move_note(away, 1900, 300)
        self.move_note(stays, 400, 200)
        self.xrandr("--output", "DUMMY1", "--off")
        self.addCleanup(self.lay_out, "DUMMY0")
        self.wait_workarea((0, 0, 1280, 770))
        # Moved by the least onto the remaining screen: to its right edge.
        self.wait_note(away, lambda g: g[:2] == (1280 - NOTE_SIZE[0], 300), "the note back on the left screen")
        self.assertEqual(self.d.geometry(stays)[:2], (400, 200), "a note wholly on a screen moved")
        self.assert_launcher_at(corner(LEFT), "the launcher stays in its corner")
        self.screenshot("screen-off")
        # The screen back: nothing moves.
        self.xrandr("--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0")
        self.wait_workarea((0, 0, 2304, 770))
        self.assertEqual(self.d.geometry(away)[:2], (1280 - NOTE_SIZE[0], 300))
        self.assertEqual(self.d.geometry(stays)[:2], (400, 200))

    def test_a_smaller_resolution_moves_the_launcher_and_what_it_cut_off(self):
        cut, stays = self.create_note(), self.create_note()
        self.move_note(cut, 1000, 600)
        self.move_note(stays, 100, 100)
        self.xrandr("--output", "DUMMY0", "--mode", "1024x768")
        self.addCleanup(self.lay_out, "DUMMY0")
        self.wait_workarea((0, 0, 2304, 738))
        self.assert_launcher_at(corner((0, 0, 1024, 768)), "the launcher in the smaller screen's corner")
        self.wait_note(cut, lambda g: g[:2] == (1024 - NOTE_SIZE[0], 600), "the cut-off note back whole")
        self.assertEqual(self.d.geometry(stays)[:2], (100, 100))
        self.screenshot("smaller")

    def test_a_note_hidden_till_its_reminder_comes_back_onto_a_screen(self):
        note = self.create_note()
        self.move_note(note, 1900, 300)

        def screen_off():
            self.xrandr("--output", "DUMMY1", "--off")
            self.addCleanup(self.lay_out, "DUMMY0")
            self.wait_workarea((0, 0, 1280, 770))

        if self.hide_till(note, 6, screen_off) is None:
            self.skipTest("the desk was too slow to hide the note before its reminder")
        self.d.wait_for(lambda: self.d.mapped(note), 15, what="the note shown by its reminder")
        self.wait_note(note, lambda g: inside(g, LEFT), "the note shown on the remaining screen")


class PrimaryOnTheRight(ScreensTest):
    primary = "DUMMY1"

    def test_launcher_beside_the_panel_of_a_primary_right_of_another_screen(self):
        self.assert_launcher_at(corner(RIGHT), "beside the panel of the right primary")
        note = self.create_note()
        self.assertIsNotNone(self.d.geometry(note))
        self.screenshot("started-right")


if __name__ == "__main__":
    unittest.main()
