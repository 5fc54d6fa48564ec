#!/usr/bin/env python3
"""The tray icon control (ShellIcon) against a real panel: it docks in tint2's
tray, carries its tooltip, turns real clicks into its events and comes back
with the panel. Driven through e2e_shellicon_probe."""

import shutil
import time
import unittest

from harness import desk
from harness.probe_client import FifoProbe
from harness import tray as t
from harness.constants import DOUBLE_CLICK_GAP, END_TIMEOUT
from harness.notes import start_notification_server

SINGLE = ["MouseDown 1", "MouseUp 1", "Click 1"]
# SingleClick comes 500 ms after the release; a broad window, as the machine
# may be busy: this is about telling single from double clicks, not speed.
SINGLE_CLICK_DELAY_MS = (350, 1500)


class ShellIconProbe(FifoProbe):
    def __init__(self, d, env=None):
        super().__init__(d, desk.helper_path("e2e_shellicon_probe"), name="shellicon", env=env)

    def raised(self):
        """The control's events so far: [(ms, "Name Button")]."""
        out = []
        for e in self.events():
            parts = e.split()
            if len(parts) == 3 and parts[0].isdigit():
                out.append((int(parts[0]), parts[1] + " " + parts[2]))
        return out

    def raised_after(self, mark, count, what):
        return self.d.wait_for(lambda: len(self.raised()) >= mark + count and self.raised()[mark:],
                               what="%s\n%s" % (what, self.log()))


class ShellIconTest(desk.DeskTest):
    @classmethod
    def needs(cls):
        desk.helper_path("e2e_shellicon_probe")

    def tearDown(self):
        super().tearDown()
        # A test that stopped the panel leaves it running for the next one.
        if self.d.panel_window() is None:
            self.d.start_panel()

    def probe(self, visible=True, env=None):
        p = ShellIconProbe(self.d, env)
        self.started.append(p)
        if visible:
            self.assertEqual(p.ask("visible", 1), "ok")
        return p

    def icon(self, p):
        return t.wait_docked(self.d, p.pid)

    def test_visible_docks_the_icon_and_hidden_removes_it(self):
        p = self.probe(visible=False)
        time.sleep(0.5)  # a while in which it must not dock
        self.assertEqual(self.d.tray_icons_of(p.pid), [], "docked before Visible was set")
        panel = self.d.panel_geometry()
        for round_ in (1, 2):
            with self.subTest(round=round_):
                p.ask("visible", 1)
                p.ask("visible", 1)  # a second True adds nothing
                icon = self.icon(p)
                self.assertTrue(t.inside(panel, icon["geometry"]), (panel, icon))
                time.sleep(0.3)  # a while in which no second icon may dock
                self.assertEqual(len(self.d.tray_icons_of(p.pid)), 1)
                p.ask("visible", 0)
                t.wait_undocked(self.d, p.pid)
                p.ask("visible", 0)  # not in the tray: nothing happens
                self.assertIsNone(p.proc.poll(), p.log())
        # Ending the program takes a shown icon with it.
        p.ask("visible", 1)
        self.icon(p)
        p.send("end")
        self.assertEqual(p.proc.wait(END_TIMEOUT), 0, p.log())
        t.wait_undocked(self.d, p.pid, "the icon gone with the program")

    def test_tooltip_reaches_the_icon(self):
        p = self.probe(visible=False)
        # before the icon is shown, it goes with the add
        p.ask("tip", "Set before showing")
        p.ask("visible", 1)
        self.icon(p)
        self.assertEqual(p.ask("traytip"), "Set before showing")
        # tip written while shown, what the icon carries
        cases = [
            ("Nimbet Note ++", "Nimbet Note ++"),
            ("Grüße — 5 €", "Grüße — 5 €"),         # all in Windows-1252
            ("Ω ok", "? ok"),                       # not in Windows-1252
            ("x" * 63 + "yz", "x" * 63 + "y"),      # cut after 64 characters
        ]
        for tip, carried in cases:
            with self.subTest(tip=tip):
                self.assertEqual(p.ask("tip", tip), "ok")
                self.assertEqual(p.ask("traytip"), carried)
        # What the user sees when the pointer rests on the icon.
        p.ask("tip", "Nimbet Note ++")
        icon = self.icon(p)
        self.d.move(300, 300)  # the pointer comes to rest on the icon from elsewhere
        self.d.move(*t.centre(icon["geometry"]))
        tip = t.wait_popup(self.d, p.pid, exclude=[icon["window"]], what="the tooltip shown")
        self.assertIn("_NET_WM_WINDOW_TYPE_TOOLTIP", self.d.window_type(tip))
        self.assertEqual(p.ask("shown"), "Nimbet Note ++")
        self.d.move(300, 300)
        self.d.wait_for(lambda: not self.d.mapped(tip), what="the tooltip gone")

    def test_left_click_raises_single_click_later(self):
        p = self.probe()
        x, y = t.centre(self.icon(p)["geometry"])
        for round_ in (1, 2):  # the timer is stopped again after its event
            with self.subTest(round=round_):
                time.sleep(DOUBLE_CLICK_GAP)
                mark = len(p.raised())
                self.d.click(x, y)
                got = p.raised_after(mark, 4, "the single click")
                self.assertEqual([e for _, e in got], SINGLE + ["SingleClick 1"])
                click_ms, single_ms = got[2][0], got[3][0]
                low, high = SINGLE_CLICK_DELAY_MS
                self.assertTrue(low <= single_ms - click_ms <= high, "SingleClick %d ms after Click"
                                % (single_ms - click_ms))
                time.sleep(0.8)  # a while in which no more may come
                self.assertEqual(len(p.raised()), mark + 4, p.raised()[mark:])

    def test_double_click_raises_no_single_click(self):
        p = self.probe()
        x, y = t.centre(self.icon(p)["geometry"])
        time.sleep(DOUBLE_CLICK_GAP)
        mark = len(p.raised())
        self.d.double_click(x, y)
        got = p.raised_after(mark, 6, "the double click")
        self.assertEqual([e for _, e in got], SINGLE + ["DblClick 1", "MouseUp 1", "Click 1"])
        time.sleep(1.2)  # past the single-click delay: nothing more may come
        self.assertEqual([e for _, e in p.raised()[mark + 6:]], [])
        # The timer was left stopped: the next click is a single one again.
        time.sleep(DOUBLE_CLICK_GAP)
        self.d.click(x, y)
        got = p.raised_after(mark + 6, 4, "a single click after the double click")
        self.assertEqual([e for _, e in got], SINGLE + ["SingleClick 1"])

    def test_icon_comes_back_with_the_panel(self):
        p = self.probe(visible=False)
        p.ask("tip", "Comes back")
        p.ask("visible", 1)
        self.icon(p)
        late = None
        # how the panel goes and comes
        cases = [
            ("restarted", self.d.restart_panel),
            ("stopped a while, then started", lambda: (self.d.stop_panel(), time.sleep(1.0),
                                                       self.d.start_panel())),
            ("started after the program", None),
        ]
        for name, change in cases:
            with self.subTest(name):
                if change is None:
                    self.d.stop_panel()
                    # The first probe holds the window key, and this one says so: in a
                    # notification, as on a user's desktop, not in a box over the desk.
                    busdir, bus, _ = start_notification_server(self.d, "nimbet-shellicon.")
                    self.addCleanup(shutil.rmtree, busdir, True)
                    late = self.probe(visible=False, env={"DBUS_SESSION_BUS_ADDRESS": bus})
                    late.ask("tip", "Comes back")
                    late.ask("visible", 1)
                    time.sleep(0.5)  # a while with no tray
                    self.d.start_panel()
                else:
                    change()
                for q in (p, late) if late else (p,):
                    icon = self.icon(q)
                    self.assertEqual(q.ask("traytip"), "Comes back")
                    time.sleep(DOUBLE_CLICK_GAP)
                    mark = len(q.raised())
                    self.d.click(*t.centre(icon["geometry"]))
                    got = q.raised_after(mark, 4, "a click on the icon after the panel came back")
                    self.assertEqual([e for _, e in got], SINGLE + ["SingleClick 1"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
