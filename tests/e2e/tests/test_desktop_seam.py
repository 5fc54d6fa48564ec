#!/usr/bin/env python3
"""The real desktop seam (QtDesktop) as the window manager, the panel and the
compositor see it, driven through e2e_desktop_probe."""

import os
import signal
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness.desk_ready import wm_ready
from harness.probe_client import FifoProbe
from harness.constants import BLUE_AT_150, DOUBLE_CLICK_GAP, END_TIMEOUT, LAUNCHER_BLUE, OPACITY_150

SKIP = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
ABOVE = "_NET_WM_STATE_ABOVE"
WINDOW = (100, 100, 300, 200)  # where the probe puts its window
INSIDE = (250, 200)


def probe_path():
    return desk.helper_path("e2e_desktop_probe")


class Probe(FifoProbe):
    """An e2e_desktop_probe on the desk, ready for commands."""

    def __init__(self, d):
        super().__init__(d, probe_path())


class SeamTest(desk.DeskTest):
    compositor = True

    @classmethod
    def needs(cls):
        probe_path()

    def probe(self):
        p = Probe(self.d)
        self.started.append(p)
        return p

    def window(self, skip=True, before_show=(), show="show"):
        """A probe with its frameless window shown; (probe, X window id)."""
        p = self.probe()
        w = int(p.ask("window", int(skip)))
        for command in before_show:
            self.assertEqual(p.ask(*command), "ok")
        p.ask(show)
        self.d.wait_for(lambda: self.d.mapped(w) and w in self.d.client_list(), what="the window managed")
        return p, w

    def state(self, w):
        return set(self.d.net_wm_state(w))


class WindowManagerHints(SeamTest):
    def test_skip_taskbar_and_pager_survive_hide_and_show(self):
        listed_p, listed = self.window(skip=False)
        p, w = self.window(skip=True)
        self.d.wait_for(lambda: self.d.in_taskbar(listed), what="the ordinary window in the task list")
        self.assertTrue(SKIP <= self.state(w), self.d.xprop(w))
        self.assertFalse(SKIP & self.state(listed), self.d.xprop(listed))
        self.assertFalse(self.d.in_taskbar(w))
        self.assertNotIn("_NET_WM_WINDOW_TYPE_UTILITY", self.d.window_type(w))
        for show in ("show", "plainshow"):
            with self.subTest(show=show):
                p.ask("hide")
                self.d.wait_for(lambda: not self.d.mapped(w), what="hidden")
                p.ask(show)
                self.d.wait_for(lambda: self.d.mapped(w) and SKIP <= self.state(w),
                                what="skip-taskbar again, now %s" % self.state(w))
                self.assertFalse(self.d.in_taskbar(w))

    def test_shown_without_activation(self):
        other_p, other = self.window(skip=False, show="plainshow")
        self.d.click(150, 150)  # the user works in the other window
        self.d.wait_for(lambda: self.d.active_window() == other, what="the other window active")
        p, w = self.window()
        # EWMH: a user time of 0 asks the window manager not to activate the window on map.
        holder = (self.d.cardinals(w, "_NET_WM_USER_TIME_WINDOW") or [w])[0]
        self.assertEqual(self.d.cardinals(holder, "_NET_WM_USER_TIME"), [0])
        time.sleep(0.3)  # a while in which the map must not activate it
        self.assertEqual(self.d.active_window(), other)

    def test_opacity_is_written_exactly_and_drawn(self):
        p, w = self.window(before_show=[("opacity", 150)])
        self.assertEqual(self.d.opacity(w), OPACITY_150)
        self.d.wait_for(lambda: self.d.colour_near(self.d.pixel(*INSIDE), BLUE_AT_150),
                        what="the blend at 150/255, now %s" % (self.d.pixel(*INSIDE),))
        p.ask("hide")
        self.d.wait_for(lambda: not self.d.mapped(w), what="hidden")
        p.ask("show")
        self.d.wait_for(lambda: self.d.mapped(w), what="shown again")
        self.assertEqual(self.d.opacity(w), OPACITY_150)
        # value asked, property written
        for value, written in ((255, 0xFFFFFFFF), (0, 0), (1, 0x01010101)):
            with self.subTest(value=value):
                p.ask("opacity", value)
                self.d.wait_for(lambda: self.d.opacity(w) == written, what="opacity %#x, now %r"
                                % (written, self.d.opacity(w)))
        p.ask("opacity", 255)
        self.d.wait_for(lambda: self.d.colour_near(self.d.pixel(*INSIDE), LAUNCHER_BLUE), what="opaque again")

    def test_keep_above_on_a_mapped_window_keeps_the_window(self):
        p, w = self.window(before_show=[("opacity", 150)])
        other_p, other = self.window(skip=False)  # shown later: on top of w
        stack = self.d.stacking
        self.d.wait_for(lambda: stack().index(other) > stack().index(w), what="the later window on top")
        p.ask("above", 1)
        self.d.wait_for(lambda: ABOVE in self.state(w), what="keep-above, now %s" % self.state(w))
        self.d.wait_for(lambda: stack().index(w) > stack().index(other), what="w raised above the other")
        self.assertEqual(int(p.ask("winid")), w)
        self.assertEqual(self.d.windows(p.pid), [w])
        self.assertTrue(SKIP <= self.state(w))
        self.assertEqual(self.d.opacity(w), OPACITY_150)
        # Kept over a hide and show, and taken off again on the same window.
        p.ask("hide")
        self.d.wait_for(lambda: not self.d.mapped(w), what="hidden")
        p.ask("show")
        self.d.wait_for(lambda: self.d.mapped(w) and ABOVE in self.state(w), what="keep-above after show")
        p.ask("above", 0)
        self.d.wait_for(lambda: ABOVE not in self.state(w), what="keep-above removed")
        self.assertEqual(int(p.ask("winid")), w)
        self.assertTrue(SKIP <= self.state(w))

    def test_keep_above_and_skip_taskbar_kept_over_a_show_the_window_manager_is_behind_on(self):
        # Under load the window manager may handle the hide (erasing the
        # window's state as it lets go of it) after the show has written the
        # state and asked for the map: stopped here, it does so every time.
        p, w = self.window()
        p.ask("above", 1)
        self.d.wait_for(lambda: ABOVE in self.state(w), what="keep-above, now %s" % self.state(w))
        with open(os.path.join(self.d.state, "openbox.pid")) as f:
            wm = int(f.read())
        os.killpg(wm, signal.SIGSTOP)
        try:
            p.ask("hide")
            self.d.wait_for(lambda: not self.d.mapped(w), what="hidden")
            p.ask("show")
        finally:
            os.killpg(wm, signal.SIGCONT)
        self.d.wait_for(lambda: self.d.mapped(w) and w in self.d.client_list(), what="managed again")
        self.d.wait_for(lambda: ABOVE in self.state(w) and SKIP <= self.state(w),
                        what="keep-above and skip-taskbar after the show, now %s" % self.state(w))
        self.assertEqual(self.d.windows(p.pid), [w])

    def test_keep_above_asked_before_the_first_map(self):
        p, w = self.window(before_show=[("above", 1)])
        self.d.wait_for(lambda: ABOVE in self.state(w), what="keep-above, now %s" % self.state(w))
        self.assertTrue(SKIP <= self.state(w))


class MoveAndResize(SeamTest):
    compositor = False

    def drag_case(self, press, start, delta, expected):
        p, w = self.window()
        p.ask("press", press)
        self.assertEqual(self.d.geometry(w), WINDOW)
        mark = len(p.events())
        self.d.drag(start[0], start[1], start[0] + delta[0], start[1] + delta[1])
        self.assertEqual(p.events_after(mark, 1, "the press")[0], "pressed " + press)
        self.d.wait_for(lambda: self.d.geometry(w) == expected,
                        what="geometry %s, now %s" % (expected, self.d.geometry(w)))
        # Qt's idea of the window follows, and the next click is an ordinary one.
        self.d.wait_for(lambda: p.ask("geometry") == "%d %d %d %d" % expected, what="Qt's geometry")
        p.ask("press", "none")
        mark = len(p.events())
        self.d.click(expected[0] + 20, expected[1] + 20)
        self.assertEqual(p.events_after(mark, 2, "a plain click"), ["pressed none", "released"])

    def test_window_manager_moves(self):
        x, y, wd, ht = WINDOW
        self.drag_case("move", (150, 130), (150, 100), (x + 150, y + 100, wd, ht))

    def test_window_manager_resizes_from_the_corner(self):
        x, y, wd, ht = WINDOW
        self.drag_case("resize", (x + wd - 4, y + ht - 4), (70, 60), (x, y, wd + 70, ht + 60))


class OwnMoveWithoutWindowManager(SeamTest):
    """No window manager: the seam moves and sizes the window itself."""
    compositor = False
    panel = "none"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(os.path.join(cls.d.state, "openbox.pid")) as f:
            pid = int(f.read())
        os.killpg(pid, signal.SIGTERM)

        def gone():
            try:
                return not wm_ready(cls.d.x)
            except desk.XError:  # its check window destroyed
                return True
        cls.d.wait_for(gone, what="openbox gone")
        cls.d.x.delete_property(cls.d.x.root, "_NET_SUPPORTED")

    def test_move_and_resize_follow_the_pointer(self):
        x, y, wd, ht = WINDOW
        cases = [
            ("move", (150, 130), (120, 90), (x + 120, y + 90, wd, ht)),
            ("resize", (x + wd - 4, y + ht - 4), (50, 40), (x, y, wd + 50, ht + 40)),
            ("resize", (x + wd - 4, y + ht - 4), (-366, -266), (x, y, 60, 40)),  # held at the minimum size
        ]
        for press, start, delta, expected in cases:
            with self.subTest(press=press, delta=delta):
                p = self.probe()
                w = int(p.ask("window", 1))
                p.ask("show")
                self.d.wait_for(lambda: self.d.mapped(w) and self.d.geometry(w) == WINDOW, what="placed")
                p.ask("press", press)
                self.d.drag(start[0], start[1], start[0] + delta[0], start[1] + delta[1])
                self.d.wait_for(lambda: self.d.geometry(w) == expected,
                                what="geometry %s, now %s" % (expected, self.d.geometry(w)))
                # The button is up: the window stays put when the pointer moves on.
                self.d.move(600, 600)
                time.sleep(0.2)  # a while in which it must not follow
                self.assertEqual(self.d.geometry(w), expected)
                self.d.kill(p.proc)
                self.started.remove(p)
                p.close()


class PanelAndScreen(unittest.TestCase):
    def test_panel_edge_and_rectangle(self):
        # panel, what panel() gives: edge x y width height
        cases = [
            ("bottom", "3 0 738 1024 30"),
            ("right", "2 984 0 40 768"),
            ("top", "1 0 0 1024 30"),
            ("none", "none"),
        ]
        probe_path()
        for panel, expected in cases:
            with self.subTest(panel=panel):
                with Desk(panel, compositor=False) as d:
                    p = Probe(d)
                    self.assertEqual(p.ask("panel"), expected)
                    self.assertEqual(p.ask("screen"), "15360 11520 15 15")
                    if panel == "bottom":
                        # The panel going and coming while the program runs.
                        d.stop_panel()
                        d.wait_for(lambda: p.ask("panel") == "none", what="no panel")
                        d.start_panel()
                        d.wait_for(lambda: p.ask("panel") == expected, what="the panel back")
                    p.close()


class TrayIcon(SeamTest):
    compositor = False

    def tray(self, command="add"):
        p = self.probe()
        self.assertEqual(p.ask("tray", command), "ok")
        icons = self.d.wait_for(lambda: self.d.tray_icons_of(p.pid), what="the icon docked")
        self.assertEqual(len(icons), 1)
        return p

    def centre(self, p):
        # Where the panel shows the icon, as X tells it.
        def place():
            icons = self.d.tray_icons_of(p.pid)
            x, y, w, h = icons[0]["geometry"] if icons and icons[0]["geometry"] else (0, 0, 0, 0)
            return w > 0 and (x + w // 2, y + h // 2)
        return self.d.wait_for(place, what="the icon's place")

    def messages(self, p, mark, count):
        got = p.events_after(mark, count, "tray messages")
        return [int(e.split()[1]) for e in got if e.startswith("tray ")]

    def test_clicks_become_mouse_messages(self):
        p = self.tray()
        cx, cy = self.centre(p)
        # what the user does, the messages the program gets
        cases = [
            ("left click", lambda: self.d.click(cx, cy, 1), [513, 514]),
            ("double click", lambda: self.d.double_click(cx, cy, 1), [513, 514, 515, 514]),
            ("right click", lambda: self.d.click(cx, cy, 3), [516, 517]),
            ("middle click", lambda: self.d.click(cx, cy, 2), [519, 520]),
        ]
        for name, act, expected in cases:
            with self.subTest(name):
                time.sleep(DOUBLE_CLICK_GAP)
                mark = len(p.events())
                act()
                self.assertEqual(self.messages(p, mark, len(expected)), expected)
                time.sleep(0.3)  # a while in which no more may come
                self.assertEqual(len(p.events()), mark + len(expected), p.events()[mark:])

    def test_modal_menu_from_a_right_click(self):
        p = self.tray("addmenu")
        cx, cy = self.centre(p)
        # keys pressed in the menu, the entry chosen
        for keys, chosen in (((("Down", "Down", "Return")), "menu 1"), (("Escape",), "menu -1")):
            with self.subTest(keys=keys):
                before = len(self.d.windows(p.pid))
                mark = len(p.events())
                self.d.click(cx, cy, 3)
                self.d.wait_for(lambda: len(self.d.windows(p.pid)) > before, what="the menu shown")
                time.sleep(0.2)  # its keyboard grab, which nothing outside shows
                self.d.key(*keys)
                self.assertEqual(p.events_after(mark, 3, "the menu's choice"), ["tray 516", "tray 517", chosen])
                self.d.wait_for(lambda: len(self.d.windows(p.pid)) == before, what="the menu closed")
                time.sleep(DOUBLE_CLICK_GAP)

    def test_icon_comes_back_with_the_panel(self):
        p = self.tray()
        for change in (self.d.restart_panel, lambda: (self.d.stop_panel(), self.d.start_panel())):
            change()
            self.d.wait_for(lambda: self.d.tray_icons_of(p.pid), what="the icon docked again")
            cx, cy = self.centre(p)
            time.sleep(DOUBLE_CLICK_GAP)
            mark = len(p.events())
            self.d.click(cx, cy)
            self.assertEqual(self.messages(p, mark, 2), [513, 514])

    def test_delete_and_end_remove_the_icon(self):
        p = self.tray()
        self.assertEqual(p.ask("tray", "modify"), "ok")
        self.assertEqual(len(self.d.tray_icons_of(p.pid)), 1)
        p.ask("tray", "delete")
        self.d.wait_for(lambda: not self.d.tray_icons_of(p.pid), what="the icon gone")
        self.assertIsNone(p.proc.poll())
        # An icon still shown when the program ends is gone with it.
        p.ask("tray", "add")
        self.d.wait_for(lambda: self.d.tray_icons_of(p.pid), what="the icon again")
        p.send("end")
        self.assertEqual(p.proc.wait(END_TIMEOUT), 0)
        self.d.wait_for(lambda: not self.d.tray_icons(), what="the icon gone with the program")

    def test_close_requests_from_signals(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                p = self.tray()
                self.assertEqual(p.ask("closehandler"), "ok")
                os.kill(p.pid, sig)
                self.assertEqual(p.proc.wait(END_TIMEOUT), 0, Desk.log(p.proc))
                self.assertIn("close-request", p.events())
                self.d.wait_for(lambda: not self.d.tray_icons(), what="the icon removed")


class DialogsAndTimers(SeamTest):
    compositor = False

    def test_popup_menu_by_keyboard(self):
        p = self.probe()
        # keys, index in the entries (First, -, Greyed disabled, Last)
        for keys, chosen in ((("Down", "Return"), "0"), (("Down", "Down", "Return"), "3"), (("Escape",), "-1")):
            with self.subTest(keys=keys):
                self.d.move(500, 300)
                before = len(self.d.windows(p.pid))
                tag = p.send("menu")
                p.wait_answer(tag)
                self.d.wait_for(lambda: len(self.d.windows(p.pid)) > before, what="the menu shown")
                time.sleep(0.2)  # its keyboard grab, which nothing outside shows
                self.d.key(*keys)
                self.assertEqual(p.wait_answer(tag, 2), chosen)
                self.d.wait_for(lambda: len(self.d.windows(p.pid)) == before, what="the menu closed")

    def test_colour_dialog_accepts_and_cancels(self):
        p = self.probe()
        # initial 0x00BBGGRR, key, answer
        for initial, key, answer in (("F0BA77", "Return", "f0ba77"), ("000102", "Return", "000102"),
                                     ("123456", "Escape", "cancel")):
            with self.subTest(initial=initial, key=key):
                tag = p.send("color", initial)
                p.wait_answer(tag)
                dialog = self.d.wait_for(lambda: self.d.client_windows(p.pid), what="the dialog")[0]
                self.d.wait_for(lambda: self.d.active_window() == dialog, what="the dialog focused")
                time.sleep(0.2)  # the focus inside the dialog, which nothing outside shows
                self.d.key(key)
                self.assertEqual(p.wait_answer(tag, 2), answer)
                self.d.wait_for(lambda: not self.d.client_windows(p.pid), what="the dialog closed")

    def test_timers_stop_themselves_and_start_others(self):
        p = self.probe()
        tag = p.send("timers")
        self.assertEqual(p.wait_answer(tag), "started")
        self.assertEqual(p.wait_answer(tag, 2), "first 3 second 2")
        time.sleep(0.2)  # a while in which neither may tick
        self.assertEqual(len(p.answers(tag)), 2)  # neither ticks again


if __name__ == "__main__":
    unittest.main(verbosity=2)
