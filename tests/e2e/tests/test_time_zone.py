#!/usr/bin/env python3
"""A change of the system's time zone while the program runs is followed by
"Remind At" from the next tick on. The program runs in a mount namespace of
the test's own, where /etc/localtime is a bind mount; the test replaces it
there as timedatectl replaces the file, and the host's zone is left alone."""

import math
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness.desk import Desk
from harness.notes import HIDE, LABEL4, OPTION2, REMINDERS, TEXT3, NotesTest, program

ZONES = "/usr/share/zoneinfo/Etc"
# Fixed offsets, no summer time: 14 hours apart.
BEFORE = ("GMT+5", -5 * 3600)  # UTC-5 (the POSIX sign is the other way round)
AFTER = ("GMT-9", 9 * 3600)    # UTC+9


def in_zone(moment, offset):
    return time.strftime("%H:%M:%S", time.gmtime(moment + offset))


class TimeZone(NotesTest):
    locale = "C.UTF-8"  # long time format %H:%M:%S

    @classmethod
    def needs(cls):
        program()
        if os.geteuid() != 0:
            raise unittest.SkipTest("a mount namespace of the test's own needs root")
        for tool in ("unshare", "nsenter", "mount"):
            if not shutil.which(tool):
                raise unittest.SkipTest("%s is not installed" % tool)
        for name, _ in (BEFORE, AFTER):
            if not os.path.exists(os.path.join(ZONES, name)):
                raise unittest.SkipTest("tzdata has no %s" % name)
        r = subprocess.run(["unshare", "-m", "--propagation", "private", "true"], capture_output=True)
        if r.returncode != 0:
            raise unittest.SkipTest("no mount namespace here: %s" % r.stderr.decode(errors="replace"))

    def setUp(self):
        self.zones = tempfile.mkdtemp(prefix="nimbet-zones.")
        self.addCleanup(shutil.rmtree, self.zones, True)
        for name, _ in (BEFORE, AFTER):
            shutil.copy(os.path.join(ZONES, name), os.path.join(self.zones, name))
        super().setUp()

    def program_command(self):
        # The program is the namespace's first process, /etc/localtime there the zone BEFORE.
        return ["unshare", "-m", "--propagation", "private",
                "sh", "-c", 'mount --bind "$1" /etc/localtime && exec "$2"',
                "sh", os.path.join(self.zones, BEFORE[0]), program()]

    def program_env(self):
        return {"TZ": None}  # the zone is the system's

    def replace_zone(self, name):
        """Another file over the namespace's /etc/localtime, as a zone change
        gives it: a new file where the old was."""
        subprocess.run(["nsenter", "-t", str(self.proc.pid), "-m", "mount", "--bind",
                        os.path.join(self.zones, name), "/etc/localtime"], check=True, timeout=10)

    def zone_of_program(self):
        """The UTC offset that a new process in the program's namespace sees."""
        env = {k: v for k, v in os.environ.items() if k != "TZ"}
        r = subprocess.run(["nsenter", "-t", str(self.proc.pid), "-m", "date", "+%z"],
                           capture_output=True, text=True, timeout=10, env=env)
        return r.stdout.strip()

    def test_remind_at_follows_a_new_time_zone(self):
        d = self.d
        self.assertEqual(self.zone_of_program(), "-0500")
        note = self.create_note()
        self.press_title_button(note, REMINDERS)
        d.wait_for(lambda: self.panel_shown(note), 5, what="the reminder panel shown")
        # A time of day due in the new zone soon, and 14 hours off in the old one.
        moment = math.ceil(time.time()) + 20
        self.type_into(note, TEXT3, in_zone(moment, AFTER[1]))
        self.panel_click(note, OPTION2)
        self.panel_click(note, LABEL4, dx=5, dy=5)
        d.wait_for(lambda: not self.panel_shown(note), 5, what="the reminder panel closed")
        self.press_title_button(note, HIDE)
        d.wait_for(lambda: not d.mapped(note), 5, what="the note hidden")
        self.assertLess(time.time(), moment - 4, "too slow to hide the note in time")

        # In the old zone nothing is due: a few ticks pass with the note hidden.
        time.sleep(2)  # those ticks
        self.assertFalse(d.mapped(note))
        self.replace_zone(AFTER[0])
        changed = time.time()
        self.assertEqual(self.zone_of_program(), "+0900")
        d.wait_for(lambda: d.mapped(note), moment - time.time() + 5, interval=0.1,
                   what="the note back at %s in the new zone\n%s" % (in_zone(moment, AFTER[1]), Desk.log(self.proc)))
        back = time.time()
        self.screenshot("back", note)
        # At its moment, not at the change.
        self.assertGreater(back, moment - 1.0, "back %.1f s after the change" % (back - changed))
        self.assertLess(back, moment + 2.5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
