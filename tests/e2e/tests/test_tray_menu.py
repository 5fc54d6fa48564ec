#!/usr/bin/env python3
"""The program's tray icon and tray menu on a real desktop, from the start to
its end: the menu as it is drawn, its commands clicked and chosen by keyboard,
the launcher hidden by the window manager and restored, and every way the
program ends (Exit, signals, the window manager closing the launcher)."""

import os
import signal
import time
import unittest

from harness import desk
from harness import tray as t
from harness.tray_program import Program

# The menu from top to bottom: five commands and three separators.
MENU = ["text", "text", "separator", "text", "separator", "text", "separator", "text"]
BACK_COLOUR, TEXT_COLOUR, LOAD, RESTORE, EXIT = range(5)  # among the commands
SKIP = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}


class TrayMenuTest(desk.DeskTest):
    @classmethod
    def needs(cls):
        desk.program_path()

    def program(self):
        p = Program(self.d)
        self.started.append(p)
        p.wait_shown()
        return p

    def closed(self, window):
        self.d.wait_for(lambda: not self.d.mapped(window), what="the menu closed")

    def test_menu_commands_from_start_to_exit(self):
        p = self.program()
        self.assertTrue(t.inside(self.d.panel_geometry(), p.icon["geometry"]))

        # The menu as drawn: five commands, three separators between them.
        shot = os.path.join(t.shots_dir(), "tray_menu.png")
        menu, geometry, rows = p.open_menu(shot)
        self.assertEqual([kind for kind, _, _ in rows], MENU, "%s (see %s)" % (rows, shot))
        self.assertTrue(t.inside((0, 0) + self.d.screen, geometry), geometry)
        self.assertEqual(geometry[0], t.centre(p.icon["geometry"])[0], "the menu's left edge at the pointer")
        # Dismissed, it runs nothing.
        self.d.key("Escape")
        self.closed(menu)
        time.sleep(0.5)  # a while in which nothing may run
        self.assertEqual(p.windows(), [p.launcher])

        # "Load" maps a note.
        self.closed(p.choose(LOAD))
        note = self.d.wait_for(p.notes, what="a note from Load\n" + p.log())[0]
        self.assertTrue(self.d.mapped(note))

        # Minimized by the window manager, the launcher hides; "Restore" maps
        # it again where it was, still off the taskbar. A few rounds: the
        # window manager may take the window back at any point of the show.
        for round_ in range(1, 7):
            with self.subTest(round=round_):
                self.d.run(["xdotool", "windowminimize", str(p.launcher)])
                self.d.wait_for(lambda: not self.d.mapped(p.launcher), what="the launcher hidden")
                time.sleep(0.3)  # a while in which the note must stay
                self.assertTrue(self.d.mapped(note))
                self.assertEqual(len(t.docked(self.d, p.pid)), 1)
                self.closed(p.choose(RESTORE))
                self.d.wait_for(lambda: self.d.mapped(p.launcher), what="the launcher restored\n" + p.log())
                self.d.wait_for(lambda: self.d.frame_geometry(p.launcher) == p.place,
                                what="the launcher at %s, now %s" % (p.place, self.d.frame_geometry(p.launcher)))
                self.d.wait_for(lambda: SKIP <= set(self.d.net_wm_state(p.launcher)), timeout=2,
                                what="the launcher off the taskbar, now %s" % self.d.net_wm_state(p.launcher))
                self.assertNotIn("_NET_WM_STATE_HIDDEN", self.d.net_wm_state(p.launcher))
                self.assertFalse(self.d.in_taskbar(p.launcher))
                self.assertEqual(set(p.windows()), {p.launcher, note})

        # "Exit" removes the icon and ends the program with every note.
        p.choose(EXIT)
        p.assert_ended(self, [p.launcher, note])

    def test_commands_by_keyboard_skip_the_separators(self):
        p = self.program()
        self.d.run(["xdotool", "windowminimize", str(p.launcher)])
        self.d.wait_for(lambda: not self.d.mapped(p.launcher), what="the launcher hidden")
        # keys in the menu, what must follow
        self.closed(p.keys("Down", "Down", "Down", "Return"))           # Load
        note = self.d.wait_for(p.notes, what="a note from Load\n" + p.log())[0]
        self.assertFalse(self.d.mapped(p.launcher))
        self.closed(p.keys("Down", "Down", "Down", "Down", "Return"))   # Restore
        self.d.wait_for(lambda: self.d.mapped(p.launcher), what="the launcher restored")
        self.assertEqual(self.d.frame_geometry(p.launcher), p.place)
        self.closed(p.keys("Up", "Return"))                              # Exit, the last
        p.assert_ended(self, [p.launcher, note])

    def test_a_close_from_outside_ends_as_exit_does(self):
        def close_launcher(p):
            self.d.x.client_message(p.launcher, "_NET_CLOSE_WINDOW", [0, 2])
        # how the program is told to close
        cases = [
            ("SIGTERM", lambda p: os.kill(p.pid, signal.SIGTERM)),
            ("SIGINT", lambda p: os.kill(p.pid, signal.SIGINT)),
            ("SIGHUP", lambda p: os.kill(p.pid, signal.SIGHUP)),
            ("window manager close", close_launcher),
        ]
        for name, close in cases:
            with self.subTest(name):
                p = self.program()
                notes = p.create_note()
                close(p)
                p.assert_ended(self, [p.launcher, *notes])


if __name__ == "__main__":
    unittest.main(verbosity=2)
