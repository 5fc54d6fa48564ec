#!/usr/bin/env python3
"""The program's tray icon and tray menu on a real desktop, from the start to
its end: the menu as it is drawn, its commands clicked and chosen by keyboard,
the launcher hidden by the window manager and restored, and every way the
program ends (Exit, signals, the window manager closing the launcher)."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desk  # noqa: E402
from desk import Desk  # noqa: E402
import tray_e2e as t  # noqa: E402

# The menu from top to bottom: five commands and three separators.
MENU = ["text", "text", "separator", "text", "separator", "text", "separator", "text"]
BACK_COLOUR, TEXT_COLOUR, LOAD, RESTORE, EXIT = range(5)  # among the commands
SKIP = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
CREATE_BUTTON = (46, 89)  # centre of the launcher's "Create", inside its window


class Program:
    """One run of the program, its launcher and its icon."""

    def __init__(self, d):
        self.d = d
        self.proc = d.start([desk.program_path()], name="nimbet")

    def wait_shown(self):
        d = self.d
        self.launcher = d.wait_for(lambda: d.client_windows(self.pid), what="the launcher shown\n" + self.log())[0]
        self.place = d.wait_for(lambda: d.frame_geometry(self.launcher), what="the launcher's place")
        self.icon = t.wait_docked(d, self.pid, "the icon in the tray once the launcher shows\n" + self.log())

    @property
    def pid(self):
        return self.proc.pid

    def log(self):
        return Desk.log(self.proc)

    def windows(self):
        return self.d.client_windows(self.pid)

    def notes(self):
        return [w for w in self.windows() if w != self.launcher]

    def open_menu(self, shot=None):
        """Right-clicks the icon; (menu window, its geometry, its rows)."""
        time.sleep(t.DOUBLE_CLICK_GAP)
        self.d.click(*t.centre(self.icon["geometry"]), button=3)
        menu = t.wait_menu(self.d, self.pid, what="the tray menu\n" + self.log())
        geometry = t.wait_stable(lambda: self.d.geometry(menu))
        rows = t.wait_stable(lambda: t.menu_layout(t.grab(self.d, geometry)))
        if shot:
            t.grab(self.d, geometry, shot)
        return menu, geometry, rows

    def choose(self, index):
        """Clicks the command at index (separators not counted) in a newly opened menu."""
        menu, (x, y, w, _h), rows = self.open_menu()
        commands = [(top, bottom) for kind, top, bottom in rows if kind == "text"]
        assert len(commands) == 5, rows
        top, bottom = commands[index]
        self.d.click(x + w // 2, y + (top + bottom) // 2)
        return menu

    def keys(self, *keys):
        """Opens the menu and presses the keys in it."""
        menu = self.open_menu()[0]
        time.sleep(0.2)
        self.d.key(*keys)
        return menu

    def create_note(self):
        before = set(self.notes())
        x, y, _w, _h = self.d.geometry(self.launcher)
        self.d.click(x + CREATE_BUTTON[0], y + CREATE_BUTTON[1])
        return self.d.wait_for(lambda: set(self.notes()) - before, what="a note from Create")

    def assert_ended(self, test, windows):
        test.assertEqual(self.proc.wait(10), 0, self.log())
        t.wait_undocked(self.d, self.pid, "the icon removed")
        for w in windows:
            test.assertFalse(self.d.exists(w), "window %d outlived the program" % w)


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
        time.sleep(0.5)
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
                time.sleep(0.3)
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
