#!/usr/bin/env python3
"""A note hidden by "Hide Till Reminder" comes back where it was left, also
when the window manager was restarted while the note was hidden."""

import time
import unittest

from harness.notes import NotesTest

# Where the note is left: away from the screen's edges, the panel and the
# launcher, and from where openbox would place a new window.
LEFT_AT = (509, 346)
# Seconds from typing the reminder's time to its moment; a slow machine gets
# a longer one on the next try.
LEADS = (4, 8, 12)


class HideKeepsPlace(NotesTest):
    locale = "C.UTF-8"  # long time format %H:%M:%S

    def wm_check(self):
        return self.d.output(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).strip()

    def restart_openbox(self):
        self.d.run(["openbox", "--restart"])
        # openbox lets go of every window, execs itself and takes them back;
        # its check window may come back with the same id, so the exec is given a second.
        time.sleep(1.0)
        self.d.wait_for(lambda: "window id" in self.wm_check(), 10, what="openbox back after its restart")

    def test_back_where_it_was_left(self):
        cases = [("nothing between", lambda: None), ("openbox restarted", self.restart_openbox)]
        for name, between in cases:
            with self.subTest(between=name):
                note = None
                for lead in LEADS:
                    if note is None:
                        note = self.create_note()
                        x0, y0, w, h = self.d.geometry(note)
                        sx, sy = self.client_point(note, 6, 60)
                        self.d.drag(sx, sy, sx + LEFT_AT[0] - x0, sy + LEFT_AT[1] - y0, steps=8)
                        self.wait_geometry(note, LEFT_AT + (w, h), "dragged")
                    moment = self.hide_till(note, lead, between)
                    if moment:
                        break
                    # Too late: tried again with a longer lead once it is back, or
                    # on a new note if this one is hidden for good.
                    if not self.late_note_back(note):
                        note = None
                else:
                    self.fail("could not hide the note before its reminder was due")
                self.d.wait_for(lambda: self.d.mapped(note), moment - time.time() + 5, what="the note back")
                self.screenshot("back-" + name.replace(" ", "-"))
                self.wait_geometry(note, LEFT_AT + (w, h), "back after %s" % name)
                self.assertTrue(self.alive())


if __name__ == "__main__":
    unittest.main()
