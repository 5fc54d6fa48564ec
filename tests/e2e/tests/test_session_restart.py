#!/usr/bin/env python3
"""The program in a session of a real XSMP session manager, xsm: started in
the session, it registers with the manager; the session's end ("Shutdown",
"With Checkpoint") ends it as "Exit" does, with 0, and the saved session
holds the command that restarts it; the session loaded again at the next
login restarts it with the manager's "-session ID", and it starts as usual,
the launcher in its corner."""

import os
import shutil
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness.constants import LAUNCHER_SIZE

SESSION = "nimbet"
# Places in xsm's windows, from their client areas' top-left, on the test desk's fonts.
SHUTDOWN_BUTTON = (140, 49)   # main window: "Shutdown", a menu button
WITH_CHECKPOINT = (160, 76)   # its menu, just below it
NAME_FIELD = (170, 17)        # the "Shutdown" dialog: "Session name"
DIALOG_SHUTDOWN = (48, 136)   # its "Shutdown" button


def saved_restart_command(path):
    """The RestartCommand of the one client in an xsm session file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    i = lines.index("RestartCommand")
    assert lines[i + 1] == "LISTofARRAY8", lines[i + 1]
    command = []
    for line in lines[i + 2:]:
        if not line.startswith("\t"):
            break
        command.append(line[1:])
    return command


def ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1][0] in "ZX"
    except OSError:
        return True


class SessionRestart(desk.DeskTest):
    kind = "bare"

    @classmethod
    def needs(cls):
        desk.program_path()
        if not shutil.which("xsm"):
            raise unittest.SkipTest("xsm is not installed (x11-session-utils; scripts/install-deps.sh installs it)")
        # xsm hands its clients' keys to iceauth; without it every client is
        # refused ("Authentication Rejected") and the session is empty.
        if not shutil.which("iceauth"):
            raise unittest.SkipTest("iceauth is not installed (x11-xserver-utils; scripts/install-deps.sh installs it)")

    def named(self, prefix):
        d = self.d
        return [w for w in d.client_list() if d.mapped(w) and (d.wm_name(w) or "").startswith(prefix)]

    def launcher(self):
        return [w for w in self.named("Drovak Nimbet 07") if (self.d.geometry(w) or (0, 0, 0, 0))[2:] == LAUNCHER_SIZE]

    def at(self, window, place):
        x, y, _, _ = self.d.geometry(window)
        return str(x + place[0]), str(y + place[1])

    def pid_of(self, window):
        return self.d.cardinals(window, "_NET_WM_PID")[0]

    def session_client_id(self, window):
        """The id the session manager gave the window's program, on its
        client leader; None while it is in no session."""
        leader = (self.d.cardinals(window, "WM_CLIENT_LEADER") or [None])[0]
        return self.d.x.text(leader, "SM_CLIENT_ID") if leader else None

    def test_a_saved_session_restarts_the_program(self):
        d = self.d
        program = desk.program_path()
        home = d.env["HOME"]
        status = os.path.join(home, "first.status")
        # The first login's session: the program, its exit status written down.
        first = os.path.join(home, "first.sh")
        with open(first, "w") as f:
            f.write("#!/bin/sh\n'%s'\necho $? > '%s'\n" % (program, status))
        os.chmod(first, 0o755)
        with open(os.path.join(home, ".xsmstartup"), "w") as f:
            f.write(first + "\n")

        manager = d.start(["xsm"], name="xsm")
        self.started.append(manager)
        main = d.wait_for(lambda: self.named("xsm"), 20, what="xsm's window\n" + Desk.log(manager))[0]
        launcher = d.wait_for(self.launcher, 20, what="the launcher\n" + Desk.log(manager))[0]
        # In the session before it ends: a program the manager refused would
        # outlive the session's end unseen.
        first_id = d.wait_for(lambda: self.session_client_id(launcher), 10,
                              what="the program in xsm's session\n" + Desk.log(manager))

        # Log out, saving the session.
        d.run(["xdotool", "mousemove", *self.at(main, SHUTDOWN_BUTTON), "mousedown", "1"])
        time.sleep(0.5)  # the menu pops up while the button is held
        d.run(["xdotool", "mousemove", *self.at(main, WITH_CHECKPOINT), "mouseup", "1"])
        dialog = d.wait_for(lambda: self.named("Shutdown"), 10, what="the Shutdown dialog")[0]
        d.click(*map(int, self.at(dialog, NAME_FIELD)))
        d.type_text(SESSION)
        d.click(*map(int, self.at(dialog, DIALOG_SHUTDOWN)))
        self.assertEqual(manager.wait(30), 0, Desk.log(manager))
        d.wait_for(lambda: os.path.exists(status), 10, what="the program ended")
        with open(status) as f:
            self.assertEqual(f.read().strip(), "0")
        restart = saved_restart_command(os.path.join(home, ".XSM-" + SESSION))
        self.assertEqual(restart[:2], [program, "-session"])
        self.assertEqual(len(restart), 3)
        # Qt's -session argument: the manager's id for the program, then Qt's own key.
        self.assertTrue(restart[2].startswith(first_id + "_"), (restart, first_id))

        # The next login loads the saved session: the program comes back,
        # started with the manager's -session ID, as it starts at any time.
        again = d.start(["xsm", "-session", SESSION], name="xsm-again")
        self.started.append(again)
        launcher = d.wait_for(self.launcher, 20, what="the launcher back\n" + Desk.log(again))[0]
        pid = self.pid_of(launcher)
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            self.assertEqual(f.read().split(b"\0")[:-1], [a.encode() for a in restart])
        sw, sh = d.screen
        d.wait_for(lambda: d.frame_geometry(launcher)[:2] == (sw - LAUNCHER_SIZE[0], sh - LAUNCHER_SIZE[1]),
                   what="the launcher in its corner, now %s" % (d.frame_geometry(launcher),))
        said = [line for line in Desk.log(again).splitlines() if "nimbet-note" in line
                and "no notification area found" not in line]
        self.assertEqual(said, [])
        # It is the desktop's one program: --quit reaches it.
        r = d.run([program, "--quit"], check=False, timeout=20)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        d.wait_for(lambda: ended(pid), what="the restored program ended")


if __name__ == "__main__":
    unittest.main(verbosity=2)
