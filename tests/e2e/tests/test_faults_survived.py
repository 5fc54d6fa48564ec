#!/usr/bin/env python3
"""The real program outlives the desktop's own parts going and coming: the
panel restarted (its icon docks again and answers), the compositor restarted
(the notes drawn translucent again, new ones too). When the X server itself
goes, it ends with status 1 and says so on stderr."""

import os
import signal
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness.notes import NotesTest
from harness import tray as t
from harness.constants import BACK_COLOUR, DOUBLE_CLICK_GAP, blend

BODY = (6, 60)  # a note's own body, left of its text box, client pixels
TRANSLUCENT = blend(BACK_COLOUR)


def daemon_pid(d, name):
    with open(os.path.join(d.state, name + ".pid")) as f:
        return int(f.read())


class DesktopPartsRestarted(NotesTest):
    panel = "bottom"
    compositor = True

    def assert_drawn_translucent(self, note, what):
        point = self.client_point(note, *BODY)
        self.d.wait_for(lambda: self.d.colour_near(self.d.pixel(*point), TRANSLUCENT), 10,
                        what="%s: note drawn at 150/255, now %s" % (what, self.d.pixel(*point)))

    def test_the_panel_restarted_docks_the_icon_again(self):
        t.wait_docked(self.d, self.proc.pid)
        old_panel = daemon_pid(self.d, "tint2")
        self.d.restart_panel()
        self.assertNotEqual(daemon_pid(self.d, "tint2"), old_panel)
        icon = t.wait_docked(self.d, self.proc.pid, "the icon docked in the new panel\n" + Desk.log(self.proc), 15)
        # It answers: its menu's "Load" makes a note.
        time.sleep(DOUBLE_CLICK_GAP)
        self.d.click(*t.centre(icon["geometry"]), button=3)
        menu = t.wait_menu(self.d, self.proc.pid, what="the tray menu from the new panel\n" + Desk.log(self.proc))
        time.sleep(0.2)  # the menu's keyboard grab, which nothing outside shows
        self.d.key("Down", "Down", "Down", "Return")  # Load
        self.d.wait_for(lambda: not self.d.mapped(menu), what="the menu closed")
        self.d.wait_for(lambda: len(self.mapped_windows()) == 2, what="a note from Load\n" + Desk.log(self.proc))
        self.assertTrue(self.alive())

    def test_the_compositor_restarted_draws_the_notes_again(self):
        before = self.create_note()
        self.assert_drawn_translucent(before, "before")
        os.killpg(daemon_pid(self.d, "picom"), signal.SIGTERM)
        self.d.wait_for(lambda: self.d.x.selection_owner("_NET_WM_CM_S0") == 0, what="the compositor gone")
        time.sleep(1)  # a while without a compositor
        self.assertTrue(self.alive(), Desk.log(self.proc))
        self.d.start(["picom", "--backend", "xrender", "--config", "/dev/null"], name="picom-again")
        self.d.wait_for(lambda: self.d.x.selection_owner("_NET_WM_CM_S0") != 0, what="the compositor back")
        self.assert_drawn_translucent(before, "made before the restart")
        self.assert_drawn_translucent(self.create_note(), "made after the restart")
        self.assertTrue(self.alive(), Desk.log(self.proc))


class XServerGone(desk.DeskTest):
    kind = "bare"

    @classmethod
    def needs(cls):
        desk.program_path()

    def test_ends_with_status_1_and_a_message(self):
        proc = self.d.start([desk.program_path()], name="nimbet")
        self.started.append(proc)
        self.d.wait_for(lambda: self.d.client_windows(proc.pid), 20, what="the launcher\n" + Desk.log(proc))
        os.kill(daemon_pid(self.d, "xvfb"), signal.SIGKILL)
        rc = proc.wait(30)
        log = Desk.log(proc)
        self.assertEqual(rc, 1, log)
        # Qt's own words when the connection to the X server breaks.
        self.assertIn("The X11 connection broke", log, log)
        self.assertNotIn("Segmentation", log)
        self.assertNotIn("Aborted", log)


if __name__ == "__main__":
    unittest.main()
