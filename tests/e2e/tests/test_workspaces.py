#!/usr/bin/env python3
"""Workspaces, as a user who switches between them meets the program: the
launcher is there on every workspace and does not hide itself while the user
works on another (openbox marks the windows of a workspace not shown
iconic); a note's reminder brings it to the workspace the user is on, hidden
or shown, in its place, without the focus, and Ctrl+Alt+N reaches it; a note
closed there hands the focus to a window of that workspace, and the user
stays there. The workspace is changed as a pager or the user's key does
(harness.workspaces): the EWMH request for _NET_CURRENT_DESKTOP, i3-msg on i3."""

import math
import shutil
import time
import unittest

from harness.focus_handoff import TO_CLOSE, _focus_in, input_focus
from harness.notes import HIDE, LABEL4, OPTION2, REMINDERS, TEXT3, NotesTest
from harness.workspaces import Workspaces

# Seconds from typing the reminder's time to its moment: time to switch the
# workspace and start a window there first. A slow desk gets more on the next try.
LEADS = (6, 10, 16)


class WorkspaceSteps:
    locale = "C.UTF-8"  # long time format %H:%M:%S

    def current(self):
        return self.ws.current()

    def switch(self, n):
        self.ws.switch(n)

    def viewable_here(self, w):
        """Mapped, not minimized, and on the workspace shown."""
        return self.ws.seen(w)[0]

    def setUp(self):
        super().setUp()
        self.ws = Workspaces(self.d)
        self.ws.ensure(3)
        self.addCleanup(self._home)

    def _home(self):
        if self.alive() and self.current() not in (0, None):
            self.switch(0)

    def other_window(self):
        """A window of another program on the workspace shown, clicked into
        as the user works in it; its process and window."""
        if not shutil.which("xmessage"):
            self.skipTest("xmessage is not installed (x11-utils)")
        known = set(self.d.client_list())
        proc = self.d.start(["xmessage", "-geometry", "300x120+300+200", "a window of another program"],
                            name="xmessage")
        self.addCleanup(self.d.kill, proc)
        win = self.d.wait_for(lambda: [w for w in self.d.client_list() if w not in known and self.d.mapped(w)],
                              10, what="xmessage mapped")[0]
        x, y, w, _ = self.d.geometry(win)
        self.d.click(x + w // 2, y + 8)
        self.d.wait_for(lambda: self.d.active_window() == win, 5, what="xmessage active")
        return proc, win

    # -- the tests

    def test_the_launcher_is_on_every_workspace_and_stays_shown(self):
        self.switch(1)
        self.d.wait_for(lambda: self.viewable_here(self.launcher) and self.launcher_in_place(), 5,
                        what="the launcher on workspace 1 (%s)" % self.d.xprop(self.launcher, "_NET_WM_DESKTOP",
                                                                               "WM_STATE"))
        self.screenshot("launcher-on-workspace-1")
        self.switch(2)
        _, win = self.other_window()
        # A launcher that took the workspace's iconic mark for a minimize
        # would have hidden itself to the icon by now.
        try:
            self.d.wait_for(lambda: not self.d.mapped(self.launcher), 2)
        except TimeoutError:
            pass
        self.assertTrue(self.d.mapped(self.launcher), "the launcher hid itself on workspace 2")
        self.assertEqual(self.d.active_window(), win, "the launcher took the focus")
        self.switch(0)
        self.d.wait_for(lambda: self.viewable_here(self.launcher) and self.launcher_in_place(), 5,
                        what="the launcher back on workspace 0")
        self.assertTrue(self.alive())

    def remind_elsewhere(self, hide):
        """A note made on workspace 0 whose "Remind At" fires while the user
        works in another program's window on workspace 1: what comes there."""
        note = self.create_note()
        place = self.d.geometry(note)
        for lead in LEADS:
            self.press_title_button(note, REMINDERS)
            self.d.wait_for(lambda: self.panel_shown(note), 5, what="the reminder panel shown")
            moment = math.ceil(time.time()) + lead
            self.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
            self.panel_click(note, OPTION2)
            self.panel_click(note, LABEL4, dx=5, dy=5)
            self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the reminder panel closed")
            if hide:
                self.press_title_button(note, HIDE)
                self.d.wait_for(lambda: not self.d.mapped(note), 5, what="the note hidden")
            self.switch(1)
            _, win = self.other_window()
            if time.time() < moment - 0.5:
                break
            # Too late to tell: let it fire, then again with more time.
            self.d.wait_for(lambda: self.viewable_here(note), moment - time.time() + 10, what="the note back")
            self.switch(0)
        else:
            self.fail("could not set the reminder and move to workspace 1 before it was due")
        self.d.wait_for(lambda: self.viewable_here(note), moment - time.time() + 10,
                        what="the note on workspace 1 at its reminder (%s)" % self.d.xprop(
                            note, "_NET_WM_DESKTOP", "WM_STATE"))
        self.wait_geometry(note, place, "in its place")
        stacking = self.d.stacking()
        self.assertGreater(stacking.index(note), stacking.index(win), "under the window the user works in")
        self.screenshot("brought")
        self.assertEqual(self.d.active_window(), win, "the reminder took the focus")
        self.assertEqual(self.current(), 1, "the user was taken to another workspace")
        self.d.key("ctrl+alt+n")
        self.d.wait_for(lambda: _focus_in(self.d, note), 5,
                        what="Ctrl+Alt+N taking the focus to the note (on %s)" % input_focus(self.d))
        self.assertEqual(self.current(), 1)
        self.assertTrue(self.alive())

    def test_a_reminder_brings_a_hidden_note_to_the_workspace_the_user_is_on(self):
        self.remind_elsewhere(hide=True)

    def test_a_reminder_brings_a_shown_note_to_the_workspace_the_user_is_on(self):
        self.remind_elsewhere(hide=False)

    def test_a_note_closed_hands_the_focus_on_within_the_workspace(self):
        left = self.create_note()
        self.switch(1)
        self.d.wait_for(lambda: not self.viewable_here(left), 5, what="the first note left on workspace 0")
        note = self.create_note()
        self.d.click(*self.client_point(note, 60, 70))
        self.d.wait_for(lambda: _focus_in(self.d, note), 5, what="the new note focused")
        for k in TO_CLOSE + ["space"]:
            self.d.key(k)
        self.d.wait_for(lambda: not self.d.exists(note) or not self.d.mapped(note), 5, what="the note closed")
        self.notes.remove(note)
        self.d.wait_for(lambda: _focus_in(self.d, self.launcher), 5,
                        what="the launcher focused (focus on %s)" % input_focus(self.d))
        self.assertEqual(self.current(), 1, "the focus took the user to the note on workspace 0")
        self.assertFalse(self.viewable_here(left))
        self.assertTrue(self.alive())


class OnOpenbox(WorkspaceSteps, NotesTest):
    kind = "openbox"


class OnXfce(WorkspaceSteps, NotesTest):
    kind = "xfce"


class OnKwin(WorkspaceSteps, NotesTest):
    """kwin_x11 comes with make desktops only (it is large)."""
    kind = "kwin"

    @classmethod
    def needs(cls):
        if not shutil.which("kwin_x11"):
            raise unittest.SkipTest("kwin_x11 is not installed (make desktops installs it)")
        super().needs()


class OnI3(WorkspaceSteps, NotesTest):
    kind = "i3"


if __name__ == "__main__":
    unittest.main()
