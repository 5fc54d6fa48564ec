#!/usr/bin/env python3
"""Panels that change while the program runs: one that starts after it, a
top and a bottom one of the same height (on the two-screen desk), i3's bar
hidden and shown again: the launcher is always beside the bottom one."""

import os
import unittest

from harness.screens import LEFT, PANEL, ScreensTest, corner
from harness.notes import COMMAND1, NotesTest, px
from harness.constants import LAUNCHER_SIZE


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
    """i3's bar hidden and shown again while the program runs (i3-msg bar
    mode invisible, dock): its strut goes and comes, and the launcher follows
    it into the plain corner and back above the bar."""
    kind = "i3"
    panel = "bottom"

    def test_launcher_follows_the_bar_going_and_coming_back(self):
        bar = self.d.kind.thickness["bottom"]
        above_bar = (1024 - LAUNCHER_SIZE[0], 768 - bar - LAUNCHER_SIZE[1])
        self.wait_launcher(above_bar, "above i3's bar")
        self.d.run(["i3-msg", "bar", "mode", "invisible"])
        self.addCleanup(self.d.run, ["i3-msg", "bar", "mode", "dock"], check=False)
        self.wait_launcher((1024 - LAUNCHER_SIZE[0], 768 - LAUNCHER_SIZE[1]), "in the corner, the bar gone")
        self.d.run(["i3-msg", "bar", "mode", "dock"])
        self.wait_launcher(above_bar, "above the bar again")

    def wait_launcher(self, place, what):
        self.wait_geometry(self.launcher, place + LAUNCHER_SIZE, what, timeout=10)


if __name__ == "__main__":
    unittest.main()
