#!/usr/bin/env python3
"""The program as a blind user meets it with Orca, the screen reader: Orca
started after the program (the usual order, the program autostarting), what
it speaks at each step (its debug file, read as the speech: with no speech
synthesizer on the desk every utterance still goes there), where the focus
goes when a window goes, and a note brought back by its reminder spoken and
reached by the program's window key."""

import os
import pty
import re
import shutil
import termios
import threading
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness.notes import BUS_LAUNCHER, NotesTest, start_accessibility_bus
from harness.orca import ORCA, alone_prefix

WINDOW_KEY = "ctrl+alt+n"


def same_role_word(text):
    """A push button's role as either at-spi2-core names it: "push button"
    (2.46, asking the toolkit) or "button" (2.56, from its own table)."""
    return text.replace("push button", "button")


class Speech:
    """What Orca says, read from its debug file as it writes it. Orca writes
    that file block by block unless it is a terminal, so it gets one: the
    far end of a pseudo-terminal, whose lines are copied into a file."""

    # Orca 48 writes a space and the utterance's attributes after it.
    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\s*\{.*\})?\s*$")

    def __init__(self, copy):
        self.copy = copy
        self.master, self.slave = pty.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[1] &= ~termios.OPOST  # lines as written, without carriage returns
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.path = os.ttyname(self.slave)
        self.lines = []
        self.offset = 0
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        with open(self.copy, "wb") as out:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                out.write(chunk)
                out.flush()
                pending += chunk
                *done, pending = pending.split(b"\n")
                with self.lock:
                    self.lines.extend(line.decode("utf-8", "replace") for line in done)

    def close(self):
        for fd in (self.slave, self.master):
            try:
                os.close(fd)
            except OSError:
                pass

    def all(self):
        with self.lock:
            lines = list(self.lines)
        return [m.group(1) for m in map(self.LINE.search, lines) if m]

    def log_has(self, text):
        with self.lock:
            return any(text in line for line in self.lines)

    def mark(self):
        """From now on: what is said after this."""
        self.offset = len(self.all())

    def since(self):
        return self.all()[self.offset:]

    def heard(self, *parts):
        """Every part said since the mark, each within one utterance."""
        said = [same_role_word(s) for s in self.since()]
        return all(any(same_role_word(p) in s for s in said) for p in parts)

    def said_whole(self, *choices):
        """One of choices said since the mark as a whole utterance."""
        return any(s.rstrip(".") in choices for s in self.since())

    def heard_in_turn(self, *parts):
        """Every part said since the mark, in one utterance or in several in a
        row (Orca 48 says a notification's role and its name apart)."""
        said = " ".join(same_role_word(s) for s in self.since())
        return all(same_role_word(p) in said for p in parts)


class OrcaDesk(NotesTest):
    """The program, then Orca, on one desk; what Orca says heard."""

    panel = "bottom"

    @classmethod
    def needs(cls):
        super().needs()
        for path in (BUS_LAUNCHER, ORCA):
            if not os.access(path, os.X_OK):
                raise unittest.SkipTest("no %s (at-spi2-core, orca)" % path)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.busdir, cls.address = start_accessibility_bus(cls.d, "nimbet-orca.")

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.busdir, True)

    def program_env(self):
        # No QT_LINUX_ACCESSIBILITY_ALWAYS_ON: the program must find the reader itself.
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None}

    def setUp(self):
        super().setUp()
        # The program first, then the reader, as when the user turns Orca on.
        self.speech = Speech(os.path.join(self.shots, "orca-debug.txt"))
        self.addCleanup(self.speech.close)
        home = os.path.join(self.shots, "orca-home")
        os.makedirs(home, exist_ok=True)
        self.orca = self.d.start(list(alone_prefix()) + [ORCA, "--debug-file=" + self.speech.path],
                                 env={"DBUS_SESSION_BUS_ADDRESS": self.address, "HOME": home,
                                      "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                                      "XDG_DATA_HOME": os.path.join(home, ".local", "share")},
                                 name="orca")
        self.addCleanup(self.d.kill, self.orca)
        self.d.wait_for(lambda: self.speech.log_has("registering listener for: window:activate"), 60,
                        what="Orca listening")

    # Orca falls behind on a loaded machine: it speaks every key it echoes.
    def hear(self, *parts, timeout=40, what=None, in_turn=False):
        said = (lambda: self.speech.heard_in_turn(*parts)) if in_turn else (lambda: self.speech.heard(*parts))
        try:
            self.d.wait_for(said, timeout, what=what or "Orca saying %s" % (parts,))
        except TimeoutError as e:
            raise AssertionError("%s; Orca said: %s" % (e, self.speech.since())) from None

    def hear_text_box(self):
        """The note's text box named: "Note text." (its name and role), or
        "Note." where Orca 48 had moved there already while it announced the
        note's window, and leaves the role out as said before."""
        try:
            self.d.wait_for(lambda: self.speech.said_whole("Note text", "Note"), 40, what="Orca naming the text box")
        except TimeoutError as e:
            raise AssertionError("%s; Orca said: %s" % (e, self.speech.since())) from None

    def quiet(self, seconds=1.0):
        """Waits until Orca has said nothing new for a while: it speaks a
        little after each event, so a key's words are not taken for the next's."""
        count, since = len(self.speech.all()), time.time()
        deadline = since + 20
        while time.time() < deadline:
            time.sleep(0.1)
            now = len(self.speech.all())
            if now != count:
                count, since = now, time.time()
            elif time.time() - since >= seconds:
                return

    def focus_launcher(self):
        self.d.run(["xdotool", "windowactivate", "--sync", str(self.launcher)], check=False)
        self.d.wait_for(lambda: self.d.active_window() == self.launcher, 5, what="the launcher active")
        self.quiet()

    def key(self, *keys):
        """Keys pressed one after the other, each heard before the next."""
        for k in keys:
            self.d.key(k)
            self.quiet(0.5)

    def new_note_by_keyboard(self):
        """From the launcher: three Tabs to "Create", Return."""
        known = set(self.mapped_windows())
        # Tab on until "Create" is heard: where the launcher's focus was differs.
        for _ in range(4):
            self.speech.mark()
            self.d.key("Tab")
            self.d.wait_for(lambda: any(r in s for s in self.speech.since() for r in ("button", "check box")),
                            10, what="Orca saying where Tab went")
            self.quiet(0.5)
            if self.speech.heard("Create push button"):
                break
        else:
            self.fail("Tab never reached Create; Orca said: %s" % self.speech.all())
        self.speech.mark()
        self.d.key("Return")
        note = self.d.wait_for(lambda: [w for w in self.mapped_windows() if w not in known], 10,
                               what="a note made by Return")[0]
        self.notes.append(note)
        self.d.wait_for(lambda: self.d.active_window() == note, 5, what="the new note active")
        self.hear("Note: Set Note Here frame")
        return note

    def step(self, keys, *heard, what=None):
        """Keys pressed, then each of heard said (after them)."""
        self.quiet(0.5)
        self.speech.mark()
        self.key(*keys)
        self.hear(*heard, what=what)


class Orca(OrcaDesk):
    def test_started_before_the_reader_every_strip_command_is_heard(self):
        # The program ran before Orca: Orca hears it all the same (Orca 48
        # names the active window as it starts, 43 once it is activated).
        self.focus_launcher()
        self.hear("Drovak Nimbet 07 frame")
        note = self.new_note_by_keyboard()
        self.hear_text_box()
        # From the text to the strip: "Resize" rolls up and down, heard as a toggle.
        self.step(["ctrl+Tab"], "Roll Up check box not checked", "rolls the note up to its title strip")
        self.step(["space"], "checked")
        self.d.wait_for(lambda: self.d.geometry(note)[3] == 24, 5, what="the note rolled up")
        self.step(["space"], "not checked")
        self.step(["Tab"], "Close push button", "Closes the note")
        self.step(["Tab"], "Set Window Position check box not checked", "Keeps the note above other windows")
        self.step(["space"], "checked")
        self.d.wait_for(lambda: "_NET_WM_STATE_ABOVE" in self.d.net_wm_state(note), 5, what="the note on top")
        self.step(["space"], "not checked")
        self.step(["Tab"], "Hide Till Reminder push button")
        self.step(["Tab"], "Set Reminders push button", "Opens the reminder panel")
        # The panel takes the focus to its selected option, and is named.
        self.step(["Return"], "Reminders panel", "No Reminder", "selected radio button")
        self.d.wait_for(lambda: self.panel_shown(note), 5, what="the panel shown")
        # Escape closes it, and the focus is back on the button that opened it.
        self.step(["Escape"], "Set Reminders push button")
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the panel closed")
        self.screenshot("strip", note)

    def test_the_focus_goes_to_the_next_window_when_one_goes(self):
        self.speech.mark()
        self.focus_launcher()
        # The colour dialog, cancelled and confirmed: back to the launcher.
        for close in ("Escape", "Return"):
            self.speech.mark()
            self.d.key("space")  # on the focused back-colour swatch
            dialog = self.d.wait_for(lambda: [w for w in self.mapped_windows() if w != self.launcher], 10,
                                     what="the colour dialog")[0]
            self.d.wait_for(lambda: self.d.active_window() == dialog, 5, what="the dialog active")
            # As a user waits to hear where a key went: Orca 48, still busy with
            # the dialog's events when the key came, said nothing of the launcher.
            self.hear("Select Color")
            self.speech.mark()
            self.d.key(close)
            self.d.wait_for(lambda: self.d.active_window() == self.launcher, 5,
                            what="the launcher active after %s in the colour dialog" % close)
            # Orca 48 names a window it comes back to without its role.
            self.hear("Drovak Nimbet 07", "Back Colour push button")
        # Two notes from the keyboard; closing the second hands the focus to the first.
        first = self.new_note_by_keyboard()
        self.focus_launcher()
        second = self.new_note_by_keyboard()
        # Back to the first note, then to the second, as a person goes between
        # them: the first is then the program's highest window under the
        # second (activating the launcher raised it above the first).
        for w in (first, second):
            self.d.run(["xdotool", "windowactivate", "--sync", str(w)], check=False)
            self.d.wait_for(lambda w=w: self.d.active_window() == w, 5, what="note %d active" % w)
            self.quiet()
        self.step(["ctrl+Tab", "Tab"], "Close push button")
        self.speech.mark()
        self.d.key("space")
        self.d.wait_for(lambda: second not in self.mapped_windows(), 5, what="the second note closed")
        self.d.wait_for(lambda: self.d.active_window() == first, 5, what="the first note active after Close")
        self.hear("Note: Set Note Here")
        # Hiding the last note hands the focus to the launcher.
        self.step(["ctrl+Tab", "Tab", "Tab", "Tab"], "Hide Till Reminder push button")
        self.speech.mark()
        self.d.key("space")
        self.d.wait_for(lambda: not self.d.mapped(first), 5, what="the note hidden")
        self.d.wait_for(lambda: self.d.active_window() == self.launcher, 5, what="the launcher active after Hide")
        self.hear("Drovak Nimbet 07")
        self.assertTrue(self.alive())

    def test_a_reminder_is_spoken_and_the_window_key_reaches_it(self):
        self.focus_launcher()
        note = self.create_note()
        for lead in (6, 10, 15):
            moment = self.hide_till(note, lead, self.focus_launcher)
            if moment:
                break
            # Too late: tried again further ahead, on a new note if this one is hidden for good.
            if not self.late_note_back(note):
                note = self.create_note()
            self.d.run(["xdotool", "windowactivate", "--sync", str(note)], check=False)
        else:
            self.fail("could not hide the note before its reminder was due")
        self.speech.mark()
        self.d.wait_for(lambda: self.d.mapped(note), moment - time.time() + 5, what="the note back")
        self.hear("notification Reminder: Note: Set Note Here", in_turn=True)
        # Spoken without taking the focus from the launcher.
        self.assertEqual(self.d.active_window(), self.launcher)
        self.screenshot("back", note)
        # One key takes the user to it, and from there on to the launcher.
        self.step([WINDOW_KEY], "Note: Set Note Here frame")
        self.hear_text_box()
        self.assertEqual(self.d.active_window(), note)
        self.step([WINDOW_KEY], "Drovak Nimbet 07 frame")
        self.assertEqual(self.d.active_window(), self.launcher)


class KeyHeld(OrcaDesk):
    """Another program holds the window key before the program starts."""

    def setUp(self):
        self.holder = self.d.start(["/usr/bin/python3", "-m", "harness.key_holder", WINDOW_KEY],
                                   env={"PYTHONPATH": desk.E2E}, name="key-holder")
        self.addCleanup(self.d.kill, self.holder)
        self.d.wait_for(lambda: "held" in Desk.log(self.holder) or self.holder.poll() is not None, 10,
                        what="the other program holding %s" % WINDOW_KEY)
        self.assertIn("held", Desk.log(self.holder), Desk.log(self.holder))
        super().setUp()

    def test_no_box_of_its_own_comes_and_the_launcher_keeps_the_reader(self):
        # No notification server on the desk's bus: standard error alone says
        # which key to press; no window of the program's own comes up at start.
        self.d.wait_for(lambda: "Press Ctrl+Alt+Shift+N instead." in Desk.log(self.proc), 40,
                        what="the notice on standard error\n" + Desk.log(self.proc))
        self.speech.mark()
        self.focus_launcher()
        self.assertEqual([w for w in self.mapped_windows() if w != self.launcher], [])
        self.assertFalse([s for s in self.speech.since() if "Another program holds" in s])


if __name__ == "__main__":
    unittest.main()
