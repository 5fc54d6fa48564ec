#!/usr/bin/env python3
"""The sanitizer build's program checks for leaks at its end: started on the
test desk, given notes and text, a note rolled up and one closed, then ended
by a close signal or by "Exit" from the tray menu, it ends with 0 and writes
no leak report. Run by the sanitizer build's ctest (label leak), with
NIMBET_BIN set to that build's program."""

import os
import signal
import unittest

from harness import desk
from harness.tray_program import Program

# Before the desk copies the environment for the programs it starts.
os.environ["ASAN_OPTIONS"] = "detect_leaks=1"
os.environ["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.abspath(
    os.path.join(desk.E2E, "..", "lsan.supp"))

CREATE = (46, 89)  # the launcher's "Create", inside its window
TEXT = (40, 60)  # inside a note's text box


class LeakAtEnd(desk.DeskTest):
    panel = "bottom"

    @classmethod
    def needs(cls):
        desk.program_path()

    def use(self, p):
        """Three notes, text typed into one, one closed by the window manager."""
        notes = [w for _ in range(3) for w in p.create_note()]
        x, y, _w, _h = self.d.geometry(notes[0])
        self.d.click(x + TEXT[0], y + TEXT[1])
        self.d.type_text("leak check " * 20)
        self.d.x.client_message(notes[2], "_NET_CLOSE_WINDOW", [0, 2])
        self.d.wait_for(lambda: not self.d.exists(notes[2]), what="the note closed by the window manager")

    def test_the_end_is_leak_checked_and_clean(self):
        cases = [
            ("SIGTERM", lambda p: os.kill(p.pid, signal.SIGTERM)),
            ("SIGHUP", lambda p: os.kill(p.pid, signal.SIGHUP)),
            ("Exit from the tray menu", lambda p: p.keys("Up", "Return")),
        ]
        for name, end in cases:
            with self.subTest(name):
                p = Program(self.d)
                self.started.append(p)
                p.wait_shown()
                self.use(p)
                end(p)
                rc = p.proc.wait(60)
                log = p.log()
                self.assertNotIn("LeakSanitizer", log, log)
                self.assertNotIn("ERROR: AddressSanitizer", log, log)
                self.assertNotIn("runtime error:", log, log)
                self.assertEqual(rc, 0, log)

    def test_a_leak_would_be_reported(self):
        """The check is live: with the suppressions gone, the font library's
        own start-up blocks are reported and the status is the sanitizer's."""
        env = {"LSAN_OPTIONS": "suppressions=/dev/null"}
        proc = self.d.start([desk.program_path()], env=env, name="nimbet-unsuppressed")
        self.started.append(proc)
        self.d.wait_for(lambda: self.d.client_windows(proc.pid), 30, what="the launcher")
        os.kill(proc.pid, signal.SIGTERM)
        rc = proc.wait(60)
        log = desk.Desk.log(proc)
        self.assertIn("LeakSanitizer: detected memory leaks", log, log)
        self.assertNotEqual(rc, 0, log)


if __name__ == "__main__":
    unittest.main()
