#!/usr/bin/env python3
"""The program as a screen reader and a keyboard user meet it: the tree that
assistive technology reads over AT-SPI (a session bus and the accessibility
bus of the desk's own), its buttons pressed by name, the launcher and a note
driven by keys alone, and a note that a reminder brings back announced
without taking the focus."""

import os
import time
import unittest

from harness.notes import BUS_LAUNCHER, REMINDERS, NotesTest, accessible_application, start_accessibility_bus

# The title strip as read: its buttons, and its two toggles (heard as check boxes).
STRIP = ["Close", "Hide Till Reminder", "Set Reminders"]
STRIP_TOGGLES = ["Roll Up", "Set Window Position"]


def atspi():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        return Atspi, GLib
    except (ImportError, ValueError) as e:
        raise unittest.SkipTest("no AT-SPI client (python3-gi, gir1.2-atspi-2.0): %s" % e)


class Accessibility(NotesTest):
    panel = "bottom"

    @classmethod
    def needs(cls):
        super().needs()
        if not os.access(BUS_LAUNCHER, os.X_OK):
            raise unittest.SkipTest("no %s (at-spi2-core)" % BUS_LAUNCHER)
        cls.Atspi, cls.GLib = atspi()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.busdir, cls.address = start_accessibility_bus(cls.d, "nimbet-a11y.")
        # This process reads the tree: the desk's display and bus are its own.
        os.environ["DISPLAY"] = cls.d.display
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.address

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        import shutil
        shutil.rmtree(cls.busdir, True)

    def program_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    # -- the tree

    def app(self):
        return accessible_application(self.Atspi, self.proc.pid)

    def walk(self, obj):
        yield obj
        for i in range(obj.get_child_count()):
            c = obj.get_child_at_index(i)
            if c is not None:
                yield from self.walk(c)

    def frame(self, name_start):
        app = self.d.wait_for(self.app, 15, what="the program on the accessibility bus")
        for i in range(app.get_child_count()):
            f = app.get_child_at_index(i)
            if f and f.get_name().startswith(name_start):
                return f
        return None

    def wait_frame(self, name_start):
        return self.d.wait_for(lambda: self.frame(name_start), 10, what="a frame named %r" % name_start)

    def role_name(self, o):
        # at-spi2-core 2.56 (Debian 13) names the push button role "button";
        # 2.46 (Debian 12) "push button". The role is the same.
        return "push button" if o.get_role() == self.Atspi.Role.PUSH_BUTTON else o.get_role_name()

    def controls(self, frame):
        """(role name, name) of everything in a frame."""
        return {(self.role_name(o), o.get_name()) for o in self.walk(frame)}

    def find(self, frame, role, name):
        for o in self.walk(frame):
            if self.role_name(o) == role and o.get_name() == name:
                return o
        raise AssertionError("no %s named %r in %r" % (role, name, frame.get_name()))

    def press(self, obj):
        action = obj.get_action_iface()
        names = [action.get_action_name(i) for i in range(action.get_n_actions())]
        self.assertIn("Press", names, "%r offers %s" % (obj.get_name(), names))
        action.do_action(names.index("Press"))

    def showing(self, obj):
        return obj.get_state_set().contains(self.Atspi.StateType.SHOWING)

    def focused(self, obj):
        obj.clear_cache()
        return obj.get_state_set().contains(self.Atspi.StateType.FOCUSED)

    # -- the tests

    def test_the_tree_names_every_control_and_press_runs_the_commands(self):
        launcher = self.wait_frame("Drovak Nimbet 07")
        self.assertEqual(launcher.get_role_name(), "frame")
        seen = self.controls(launcher)
        for expected in [("push button", "Back Colour"), ("push button", "Text Colour"), ("push button", "Create"),
                         ("check box", "Set Nimbet Note On Top"), ("label", "Nimbet Note Colour")]:
            self.assertIn(expected, seen)

        note = self.create_note()
        frame = self.wait_frame("Note: Set Note Here")
        seen = self.controls(frame)
        for name in STRIP + ["Close Reminders"]:
            self.assertIn(("push button", name), seen)
        for name in STRIP_TOGGLES:
            self.assertIn(("check box", name), seen)
        self.assertIn(("panel", "Reminders"), seen)
        for name in ("Remind In", "Remind At", "No Reminder"):
            self.assertIn(("radio button", name), seen)
        self.assertIn(("label", "Minutes"), seen)
        texts = {n for r, n in seen if r in ("text", "entry", "editbar")}
        self.assertLessEqual({"Note", "Remind In minutes", "Remind At time"}, texts, seen)

        # "Set Reminders" pressed by name shows the panel; its radio buttons show.
        self.press(self.find(frame, "push button", "Set Reminders"))
        self.d.wait_for(lambda: self.panel_shown(note), 5, what="the panel shown by the press")
        remind_in = self.find(frame, "radio button", "Remind In")
        self.d.wait_for(lambda: self.showing(remind_in), 5, what="Remind In showing")
        self.screenshot("panel-by-press", note)

        # "Close Reminders" closes it again, "Close" closes the note.
        self.press(self.find(frame, "push button", "Close Reminders"))
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the panel closed by the press")
        self.press(self.find(frame, "push button", "Close"))
        self.d.wait_for(lambda: note not in self.mapped_windows(), 5, what="the note closed by the press")
        self.assertTrue(self.alive())
        self.assertIn(self.launcher, self.mapped_windows())

    def test_the_launcher_and_a_note_by_keyboard_alone(self):
        launcher = self.wait_frame("Drovak Nimbet 07")
        self.d.wait_for(lambda: self.d.active_window() == self.launcher, 5, what="the launcher active at start")
        create = self.find(launcher, "push button", "Create")
        # The swatches, the check box, then "Create".
        self.d.key("Tab", "Tab", "Tab")
        self.d.wait_for(lambda: self.focused(create), 5, what="Create focused after three Tabs")
        known = set(self.mapped_windows())
        self.d.key("Return")
        note = self.d.wait_for(lambda: [w for w in self.mapped_windows() if w not in known], 10,
                               what="a note made by Return")[0]
        self.notes.append(note)
        # The note made from the keyboard has the focus: typing goes into it.
        self.d.wait_for(lambda: self.d.active_window() == note, 5, what="the new note active")
        self.d.key("ctrl+Home")
        self.d.type_text("Milk ")
        frame = self.wait_frame("Note: Milk Set Note Here")

        # Ctrl+Tab leaves the text for the strip; four Tabs on is "Set Reminders".
        self.d.key("ctrl+Tab", "Tab", "Tab", "Tab", "Tab")
        self.d.wait_for(lambda: self.focused(self.find(frame, "push button", "Set Reminders")), 5,
                        what="Set Reminders focused")
        self.d.key("Return")
        self.d.wait_for(lambda: self.panel_shown(note), 5, what="the panel shown by Return")
        self.screenshot("panel-by-return", note)
        self.d.key("Escape")
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the panel closed by Escape")
        # Back along the strip to "Close", and Space.
        self.d.key("shift+Tab", "shift+Tab", "shift+Tab")
        self.d.wait_for(lambda: self.focused(self.find(frame, "push button", "Close")), 5, what="Close focused")
        self.screenshot("close-focused", note)
        self.d.key("space")
        self.d.wait_for(lambda: note not in self.mapped_windows(), 5, what="the note closed by Space")
        self.assertTrue(self.alive())

    def test_typing_undone_and_redone_by_keys_one_step(self):
        note = self.create_note()
        self.wait_frame("Note: Set Note Here")
        self.d.run(["xdotool", "windowactivate", "--sync", str(note)], check=False)
        self.d.wait_for(lambda: self.d.active_window() == note, 5, what="the note active")
        self.d.key("ctrl+Home")
        self.d.type_text("Milk ")
        self.wait_frame("Note: Milk Set Note Here")
        self.d.key("End")
        self.d.type_text("!")
        self.wait_frame("Note: Milk Set Note Here!")
        # Only the last step comes back out, however often undo is asked.
        self.d.key("ctrl+z", "ctrl+z")
        self.d.wait_for(lambda: self.frame("Note: Milk Set Note Here!") is None, 5, what="the last step undone")
        time.sleep(0.5)  # time for the second undo to take the typing before, were it kept
        self.assertIsNotNone(self.frame("Note: Milk Set Note Here"))
        self.d.key("ctrl+shift+z")
        self.wait_frame("Note: Milk Set Note Here!")
        self.assertTrue(self.alive())

    def test_a_note_back_at_its_reminder_is_announced_without_the_focus(self):
        Atspi, GLib = self.Atspi, self.GLib
        events = []

        def on_event(e):
            try:
                events.append((e.type, e.detail1, e.source.get_role_name(), e.source.get_name()))
            except Exception:  # a source gone meanwhile
                pass

        listener = Atspi.EventListener.new(on_event)
        listener.register("object:state-changed:showing")
        self.addCleanup(listener.deregister, "object:state-changed:showing")

        def pumped(predicate):
            def check():
                while GLib.MainContext.default().iteration(False):
                    pass
                return predicate()
            return check

        self.wait_frame("Drovak Nimbet 07")
        # One note throughout: a second one would come where the first comes
        # back over it, and the clicks meant for it would reach the first.
        note = self.create_note()
        for lead in (3, 5, 9):
            # The user goes on in the launcher.
            moment = self.hide_till(note, lead, lambda: self.click_launcher((1320, 480, 2415, 1095)))
            if moment:
                break
            # Too late: tried again further ahead, on a new note if this one is hidden for good.
            if not self.late_note_back(note):
                note = self.create_note()
        else:
            self.fail("could not hide the note before its reminder was due")
        self.d.wait_for(lambda: self.d.active_window() == self.launcher, 5, what="the launcher active")
        del events[:]

        self.d.wait_for(pumped(lambda: self.d.mapped(note)), moment - time.time() + 5, what="the note back")
        self.d.wait_for(pumped(lambda: [e for e in events if e[1] == 1 and e[2] == "frame"
                                        and e[3].startswith("Note: ")]), 5,
                        what="the note's frame announced as showing: %s" % events)
        self.d.wait_for(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" in self.d.net_wm_state(note), 5,
                        what="the note asking for attention: %s" % (self.d.net_wm_state(note),))
        # The focus stayed where the user had it, also a while later.
        time.sleep(0.5)
        self.assertEqual(self.d.active_window(), self.launcher)
        self.screenshot("back", note)
        # Activating the note ends its request.
        self.press_title_button(note, REMINDERS)
        self.d.wait_for(lambda: "_NET_WM_STATE_DEMANDS_ATTENTION" not in self.d.net_wm_state(note), 5,
                        what="the request ended once the note is used: %s" % (self.d.net_wm_state(note),))


if __name__ == "__main__":
    unittest.main()
