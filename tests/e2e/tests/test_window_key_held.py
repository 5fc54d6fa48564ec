#!/usr/bin/env python3
"""Another program already holds Ctrl+Alt+N, the window key, when the
program starts (a real second X client grabs it first): the program takes
Ctrl+Alt+Shift+N instead, or no key when that is held too, and says so where
the user sees it and a screen reader speaks it: a desktop notification when
a notification server runs, and on standard error always. No window of the
program's own comes for it, with a server or without: it would come at every
start. The key left to the other program stays that program's."""

import shutil
import unittest

from harness import desk
from harness.desk import Desk
from harness.notes import NotesTest, start_notification_server

HOLDER = ["/usr/bin/python3", "-m", "harness.key_holder"]
INSTEAD = "Press Ctrl+Alt+Shift+N instead."
NONE = "while they hold them, no key does."
TITLE = "Nimbet Note ++"


def focus(d):
    out = d.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
    return int(out) if out.isdigit() else None


class KeyHeld(NotesTest):
    """The other program holds its keys before the program starts."""

    held = ["ctrl+alt+n"]
    bus = None

    def setUp(self):
        # NotesTest starts the program: the holder comes first.
        self.holder = self.d.start(HOLDER + self.held, env={"PYTHONPATH": desk.E2E}, name="key-holder")
        self.addCleanup(self.d.kill, self.holder)
        self.d.wait_for(lambda: "held" in Desk.log(self.holder) or self.holder.poll() is not None, 10,
                        what="the other program holding %s" % self.held)
        self.assertIn("held", Desk.log(self.holder), Desk.log(self.holder))
        super().setUp()

    def program_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.bus} if self.bus else {}

    def box(self):
        return [w for w in self.mapped_windows() if w != self.launcher and self.d.wm_name(w) == TITLE]

    def note_and_back_to_launcher(self):
        note = self.create_note()
        self.d.click(*self.client_point(note, 60, 70))
        self.d.wait_for(lambda: focus(self.d) == note, 5, what="the note focused")
        lx, ly, _, _ = self.d.geometry(self.launcher)
        self.d.click(lx + 200, ly + 90)  # on its welcome text
        self.d.wait_for(lambda: focus(self.d) == self.launcher, 5, what="the launcher focused")
        return note

    def assertKeys(self, works, note):
        """The key that works takes the focus to the note; a key the other
        program holds moves nothing of the program's."""
        for key in ("ctrl+alt+n", "ctrl+alt+shift+n"):
            if key == works:
                continue
            self.d.key(key)
            self.assertEqual(focus(self.d), self.launcher, "%s, held by the other program, moved the focus" % key)
        if works:
            self.d.key(works)
            self.d.wait_for(lambda: focus(self.d) == note, 5, what="%s taking the focus to the note" % works)


class NoServerChecks:
    """No notification server (no session bus): standard error says it, and
    no window but the launcher comes."""

    def test_standard_error_says_which_key_and_no_window_comes(self):
        self.d.wait_for(lambda: self.says in Desk.log(self.proc), 10, what="the notice on standard error")
        self.assertIn("nimbet-note: ", Desk.log(self.proc))
        # A box of the program's own would have come by now.
        try:
            self.d.wait_for(lambda: [w for w in self.mapped_windows() if w != self.launcher], 2)
        except TimeoutError:
            pass
        self.screenshot("no-box")
        self.assertEqual(self.box(), [])
        self.assertEqual(self.mapped_windows(), [self.launcher])
        self.assertKeys(self.works, self.note_and_back_to_launcher())
        self.assertTrue(self.alive())


class OneHeld(NoServerChecks, KeyHeld):
    says, works = INSTEAD, "ctrl+alt+shift+n"


class BothHeld(NoServerChecks, KeyHeld):
    held = ["ctrl+alt+n", "ctrl+alt+shift+n"]
    says, works = NONE, None


class ToldByNotification(KeyHeld):
    def setUp(self):
        self.busdir, self.bus, self.server = start_notification_server(self.d, "nimbet-notify.")
        self.addCleanup(shutil.rmtree, self.busdir, True)
        super().setUp()

    def test_the_notification_says_which_key_and_no_box_comes(self):
        self.d.wait_for(lambda: "notify " in Desk.log(self.server), 10, what="a notification")
        told = [s for s in Desk.log(self.server).splitlines() if s.startswith("notify ")]
        self.assertEqual(len(told), 1, told)
        self.assertTrue(told[0].startswith("notify %s | Another program holds Ctrl+Alt+N" % TITLE), told[0])
        self.assertIn(INSTEAD, told[0])
        self.assertIn(INSTEAD, Desk.log(self.proc))
        self.assertEqual(self.box(), [])
        self.assertKeys("ctrl+alt+shift+n", self.note_and_back_to_launcher())


if __name__ == "__main__":
    unittest.main()
