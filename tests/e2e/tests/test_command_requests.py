#!/usr/bin/env python3
"""--new-note and --quit on a real desk with no panel and no tray, where they
and the menu entry's actions are the only way to make a note without the
launcher and to end the program: asked of the running program (it makes the
note as the tray menu's "Load" does, from the launcher's settings of that
moment, or ends as "Exit" does, with 0), and with none running (--new-note
starts the program with that note, --quit starts nothing). The actions run
as a desktop runs them: their Exec lines read from the packaged entry."""

import os
import shlex
import tempfile
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness.notes import ABOVE, CHECK1, px
from harness.constants import LAUNCHER_SIZE, NOTE_SIZE

ENTRY = os.path.join(desk.REPO, "packaging", "io.nimbet.nimbetnote.desktop")


def desktop_entry(path):
    """{group: {key: value}} of a desktop entry file."""
    groups, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = groups.setdefault(line[1:-1], {})
            elif "=" in line and group is not None:
                key, _, value = line.partition("=")
                group[key.strip()] = value.strip()
    return groups


def exec_argv(line):
    """An Exec line as a launcher runs it: quoted words, field codes (%f, %u,
    ...) dropped, %% a percent sign."""
    argv = []
    for word in shlex.split(line):
        if len(word) == 2 and word[0] == "%" and word[1] != "%":
            continue
        argv.append(word.replace("%%", "%"))
    return argv


class CommandRequests(desk.DeskTest):
    kind = "bare"

    @classmethod
    def needs(cls):
        desk.program_path()

    def setUp(self):
        super().setUp()
        # The program found on PATH by its name, as a desktop's launcher finds it.
        self.bin = tempfile.mkdtemp(prefix="nimbet-path.")
        os.symlink(desk.program_path(), os.path.join(self.bin, "nimbet-note"))
        self.addCleanup(lambda: (os.unlink(os.path.join(self.bin, "nimbet-note")), os.rmdir(self.bin)))
        self.env = {"PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                    "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}

    # -- the program

    def start(self, *args):
        p = self.d.start(["nimbet-note", *args], env=self.env, name="nimbet")
        self.started.append(p)
        return p

    def ask(self, *args, argv=None):
        """Run a start that ends: (status, output)."""
        r = self.d.run(argv or ["nimbet-note", *args], check=False, env=self.env, timeout=20)
        return r.returncode, r.stdout + r.stderr

    def windows(self, p):
        return self.d.client_windows(p.pid)

    def launcher_of(self, p):
        return self.d.wait_for(lambda: [w for w in self.windows(p)
                                        if (self.d.geometry(w) or (0, 0, 0, 0))[2:] == LAUNCHER_SIZE], 15,
                               what="the launcher\n" + Desk.log(p))[0]

    def notes_of(self, p):
        return [w for w in self.windows(p) if (self.d.geometry(w) or (0, 0, 0, 0))[2:] == NOTE_SIZE]

    def wait_notes(self, p, count):
        return self.d.wait_for(lambda: len(self.notes_of(p)) == count and self.notes_of(p), 15,
                               what="%d notes, now %s\n%s" % (count, self.notes_of(p), Desk.log(p)))

    def ended(self, p, status=0):
        self.assertEqual(p.wait(15), status, Desk.log(p))
        # Nothing said but the word that the desk has no notification area.
        said = [line for line in Desk.log(p).splitlines() if "no notification area found" not in line]
        self.assertEqual(said, [])

    def nothing_runs(self):
        """No window of any program is managed on the desk (it has no panel)."""
        return [w for w in self.d.client_list() if self.d.mapped(w)] == []

    # -- the tests

    def test_while_running(self):
        d = self.d
        p = self.start()
        launcher = self.launcher_of(p)
        self.assertEqual(self.notes_of(p), [])

        # A new note as "Load" makes it: in the running program, not on top.
        self.assertEqual(self.ask("--new-note"), (0, ""))
        first = self.wait_notes(p, 1)[0]
        self.assertNotIn(ABOVE, d.net_wm_state(first) or [])

        # It takes the launcher's settings of the moment: on top once ticked.
        lx, ly, _, _ = d.geometry(launcher)
        d.click(lx + px(CHECK1[0]) + 7, ly + px(CHECK1[1]) + px(CHECK1[3]) // 2)
        time.sleep(0.3)  # the tick, which shows nowhere outside, taken before the request
        self.assertEqual(self.ask("--new-note"), (0, ""))
        second = [w for w in self.wait_notes(p, 2) if w != first][0]
        d.wait_for(lambda: ABOVE in (d.net_wm_state(second) or []), what="the second note on top")
        self.assertNotIn(ABOVE, d.net_wm_state(first) or [])
        self.assertIsNone(p.poll())

        # Another display is another desktop: nothing there to end, ours runs on.
        with Desk("none", compositor=False) as other:
            r = other.run(["nimbet-note", "--quit"], check=False, env=self.env, timeout=20)
            self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        time.sleep(0.3)  # a while in which it must not end
        self.assertIsNone(p.poll())

        # Ended as "Exit" ends it, every note with it; the start that asked
        # ends once it has.
        self.assertEqual(self.ask("--quit"), (0, ""))
        self.ended(p)
        d.wait_for(self.nothing_runs, what="every window gone")

    def test_with_none_running(self):
        d = self.d
        # --quit starts nothing, and leaves nothing that holds the desktop.
        self.assertEqual(self.ask("--quit"), (0, ""))
        time.sleep(0.5)  # a while in which nothing may start
        self.assertTrue(self.nothing_runs())

        # --new-note starts the program and makes that one note.
        p = self.start("--new-note")
        self.launcher_of(p)
        note = self.wait_notes(p, 1)[0]
        d.wait_for(lambda: d.mapped(note), what="the note shown")
        time.sleep(0.5)  # a while in which no second note may come
        self.assertEqual(len(self.notes_of(p)), 1)
        self.assertIsNone(p.poll(), Desk.log(p))
        # A plain start hands over to it, makes no note.
        self.assertEqual(self.ask(), (0, ""))
        time.sleep(0.3)  # a while in which no note may come
        self.assertEqual(len(self.notes_of(p)), 1)
        self.assertEqual(self.ask("--quit"), (0, ""))
        self.ended(p)

    def test_two_at_once_with_none_running(self):
        # Two keys pressed at once: one start runs the program, the other
        # hands its note to it; two notes, one program.
        starts = [self.start("--new-note"), self.start("--new-note")]
        done = self.d.wait_for(lambda: [s for s in starts if s.poll() is not None], 20,
                               what="one of the starts handed over")
        self.assertEqual(len(done), 1)
        self.assertEqual(done[0].returncode, 0, Desk.log(done[0]))
        p = [s for s in starts if s is not done[0]][0]
        self.launcher_of(p)
        self.wait_notes(p, 2)
        self.assertIsNone(p.poll(), Desk.log(p))
        self.assertEqual(self.ask("--quit"), (0, ""))
        self.ended(p)

    def test_the_menu_entry_actions(self):
        d = self.d
        entry = desktop_entry(ENTRY)
        actions = {}
        for name in entry["Desktop Entry"]["Actions"].split(";"):
            if name:
                group = entry["Desktop Action " + name]
                actions[group["Name"]] = exec_argv(group["Exec"])
        self.assertEqual(sorted(actions), ["Exit", "New Note"])
        main = exec_argv(entry["Desktop Entry"]["Exec"])

        # With none running: "Exit" starts nothing, "New Note" starts the program with a note.
        self.assertEqual(self.ask(argv=actions["Exit"]), (0, ""))
        self.assertTrue(self.nothing_runs())
        p = d.start(actions["New Note"], env=self.env, name="nimbet")
        self.started.append(p)
        self.launcher_of(p)
        self.wait_notes(p, 1)
        # While it runs: the entry itself brings the launcher back, "New Note"
        # makes another note, "Exit" ends it.
        self.assertEqual(self.ask(argv=main), (0, ""))
        self.assertEqual(self.ask(argv=actions["New Note"]), (0, ""))
        self.wait_notes(p, 2)
        self.assertEqual(self.ask(argv=actions["Exit"]), (0, ""))
        self.ended(p)
        d.wait_for(self.nothing_runs, what="every window gone")


if __name__ == "__main__":
    unittest.main(verbosity=2)
