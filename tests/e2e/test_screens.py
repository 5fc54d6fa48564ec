#!/usr/bin/env python3
"""Two screens that change while the program runs (Xorg's dummy driver,
xrandr): the launcher beside the panel of whichever screen is the primary,
a panel that comes late or comes in pairs, and notes that a screen turned off
or made smaller leaves behind brought back whole onto one that is there."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from notes_e2e import COMMAND1, LAUNCHER_SIZE, NOTE_SIZE, NotesTest, px  # noqa: E402

LEFT = (0, 0, 1280, 800)     # DUMMY0 at the start of each test
RIGHT = (1280, 0, 1024, 768)  # DUMMY1, right of it
PANEL = 30
LAUNCHER_BLUE = (0x77, 0xBA, 0xF0)


def corner(screen, panel=PANEL):
    """Where the launcher goes: its bottom-right corner on the panel's top edge."""
    x, y, w, h = screen
    return x + w - LAUNCHER_SIZE[0], y + h - panel - LAUNCHER_SIZE[1]


def inside(g, screen):
    x, y, w, h = g
    sx, sy, sw, sh = screen
    return sx <= x and sy <= y and x + w <= sx + sw and y + h <= sy + sh


class ScreensTest(NotesTest):
    kind = "dual"
    panel = "bottom"
    primary = "DUMMY0"    # the primary when the program starts
    panel_first = True    # the panel is up before the program

    def setUp(self):
        self.lay_out(self.primary)
        if not self.panel_first:
            self.d.stop_panel()
            self.addCleanup(self.d.start_panel)
        super().setUp()

    def xrandr(self, *args):
        self.d.run(["xrandr"] + list(args))

    def lay_out(self, primary):
        """Both screens in their first modes, DUMMY1 right of DUMMY0, and the
        panel on the primary."""
        self.xrandr("--output", "DUMMY0", "--mode", "1280x800", "--pos", "0x0",
                    "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0",
                    "--output", primary, "--primary")
        self.wait_workarea((0, 0, 2304, 770 if primary == "DUMMY0" else 738))

    def wait_workarea(self, area):
        self.d.wait_for(lambda: self.d.workarea() == area, 10,
                        what="the work area %s (it is %s)" % (area, self.d.workarea()))

    def assert_launcher_at(self, place, what):
        expected = place + LAUNCHER_SIZE
        try:
            self.d.wait_for(lambda: self.d.geometry(self.launcher) == expected, 10, what=what)
        except TimeoutError:
            pass
        self.assertEqual(self.d.geometry(self.launcher), expected, what)
        # Drawn there, and clear of the panel below it.
        self.d.wait_for(lambda: self.d.pixel(place[0] + 250, place[1] + 5) == LAUNCHER_BLUE, 5,
                        what="the launcher drawn at %s" % (place,))
        x, y = place[0] + LAUNCHER_SIZE[0] - 5, place[1] + LAUNCHER_SIZE[1] + PANEL // 2
        self.assertFalse(self.d.colour_near(self.d.pixel(x, y), LAUNCHER_BLUE, 8), "the launcher covers the panel")

    def wait_note(self, note, test, what):
        try:
            self.d.wait_for(lambda: test(self.d.geometry(note)), 10, what=what)
        except TimeoutError:
            pass
        g = self.d.geometry(note)
        self.assertTrue(test(g), "%s: the note is at %s" % (what, g))
        self.assertEqual(g[2:], NOTE_SIZE, "the note kept its size")
        return g

    def move_note(self, note, x, y):
        self.d.run(["xdotool", "windowmove", str(note), str(x), str(y)])
        self.wait_note(note, lambda g: g[:2] == (x, y), "the note moved to %d, %d" % (x, y))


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


class PanelStartedLater(ScreensTest):
    panel_first = False

    def test_launcher_moves_above_a_panel_that_came_after_it(self):
        self.assert_launcher_at(corner(LEFT, panel=0), "the plain corner while there is no panel")
        self.d.start_panel()
        self.assert_launcher_at(corner(LEFT), "above the panel that came late")
        self.create_note()


class TopAndBottomPanels(ScreensTest):
    """A second tint2 at the top of the primary, as high as the bottom one."""

    def setUp(self):
        rc = os.path.join(self.d.state, "config", "tint2", "tint2rc")
        top = os.path.join(self.d.state, "tint2-top.rc")
        with open(rc) as f, open(top, "w") as out:
            out.write(f.read().replace("panel_position = bottom center horizontal",
                                       "panel_position = top center horizontal")
                      .replace("panel_items = TSC", "panel_items = C"))
        self.top_panel = self.d.start(["tint2", "-c", top])
        self.addCleanup(self.d.kill, self.top_panel)
        self.d.wait_for(lambda: self.d.workarea() == (0, PANEL, 2304, 770 - PANEL), 10, what="the top panel's strut")
        super().setUp()

    def wait_workarea(self, area):
        x, y, w, h = area
        super().wait_workarea((x, PANEL, w, h - PANEL) if self.top_panel_up() else area)

    def top_panel_up(self):
        return getattr(self, "top_panel", None) is not None and self.top_panel.poll() is None

    def test_launcher_sits_above_the_bottom_panel(self):
        self.assert_launcher_at(corner(LEFT), "above the bottom panel, not in the corner over it")
        lx, ly, _, _ = self.d.geometry(self.launcher)
        self.assertGreaterEqual(ly, PANEL)
        # "Create" is there to click.
        self.assertLess(ly + px(COMMAND1[1] + COMMAND1[3]), 770)
        self.create_note()
        self.screenshot("two-panels")


class I3BarGone(NotesTest):
    """i3 restarted without its bar (its configuration changed, as a user
    does with i3-msg restart): the bar's strut goes, and the launcher follows
    it down into the plain corner."""
    kind = "i3"
    panel = "bottom"

    def test_launcher_goes_to_the_corner_when_the_bar_goes(self):
        bar = self.d.kind.thickness["bottom"]
        self.wait_launcher((1024 - LAUNCHER_SIZE[0], 768 - bar - LAUNCHER_SIZE[1]), "above i3's bar")
        config = os.path.join(self.d.state, "config", "i3", "config")
        with open(config) as f:
            kept = f.read()
        self.addCleanup(self.restore_bar, config, kept)
        with open(config, "w") as f:
            f.write(kept[:kept.index("bar {")])
        self.d.run(["i3-msg", "restart"], check=False)
        self.wait_launcher((1024 - LAUNCHER_SIZE[0], 768 - LAUNCHER_SIZE[1]), "in the corner, the bar gone")

    def wait_launcher(self, place, what):
        expected = place + LAUNCHER_SIZE
        try:
            self.d.wait_for(lambda: self.d.geometry(self.launcher) == expected, 10, what=what)
        except TimeoutError:
            pass
        self.assertEqual(self.d.geometry(self.launcher), expected, what)

    def restore_bar(self, config, text):
        with open(config, "w") as f:
            f.write(text)
        self.d.run(["i3-msg", "restart"], check=False)
        self.d.wait_for(lambda: self.d.kind.panel_window(self.d.x), 10, what="i3's bar back")


if __name__ == "__main__":
    unittest.main()
