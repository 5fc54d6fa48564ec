"""One run of the program on a desk: its launcher, its notes, its tray icon
and the tray menu's commands, as the tray tests and the leak check drive it."""

import time

from . import desk
from . import tray as t
from .desk import Desk
from .constants import DOUBLE_CLICK_GAP, END_TIMEOUT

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
        time.sleep(DOUBLE_CLICK_GAP)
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
        time.sleep(0.2)  # a menu's keyboard grab cannot be seen from outside: a moment for it
        self.d.key(*keys)
        return menu

    def create_note(self):
        before = set(self.notes())
        x, y, _w, _h = self.d.geometry(self.launcher)
        self.d.click(x + CREATE_BUTTON[0], y + CREATE_BUTTON[1])
        return self.d.wait_for(lambda: set(self.notes()) - before, what="a note from Create")

    def assert_ended(self, test, windows):
        test.assertEqual(self.proc.wait(END_TIMEOUT), 0, self.log())
        t.wait_undocked(self.d, self.pid, "the icon removed")
        for w in windows:
            test.assertFalse(self.d.exists(w), "window %d outlived the program" % w)
