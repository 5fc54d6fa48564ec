#!/usr/bin/env python3
"""The real-desktop harness itself: what every end-to-end test stands on."""

import os
import signal
import subprocess
import sys
import threading
import time
import unittest

from harness import desk
from harness.constants import BACKGROUND, BLUE, BLUE_AT_150, LAUNCHER_BLUE, OPACITY_150
from harness.desk import Desk
from harness.desk_ready import wm_ready

DESK_PROGRAMS = ("Xvfb", "openbox", "tint2", "picom", "xfwm4", "xfce4-panel", "wrapper-2.0", "dbus-daemon",
                 "xfconfd", "at-spi-bus-launcher", "at-spi2-registryd")


def desk_processes(display):
    """Live processes of a desk (Xvfb, window managers, panels, compositors,
    the bus and what it started) serving the display, found by their command
    line or their DISPLAY, not by the harness's own pid files."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
            if not argv or os.path.basename(argv[0].decode(errors="replace")) not in DESK_PROGRAMS:
                continue
            if display.encode() in argv:
                found.append(int(pid))
                continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if b"DISPLAY=" + display.encode() in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            continue  # gone meanwhile, or a zombie
    return found


def colour_window():
    return desk.helper_path("e2e_colour_window")


class HarnessTest(unittest.TestCase):
    def assertTornDown(self, display):
        n = display.lstrip(":")
        desk.wait_for(lambda: not desk_processes(display), timeout=15,
                      what="the processes of %s to end" % display)
        self.assertFalse(os.path.exists("/tmp/.X11-unix/X" + n))
        self.assertFalse(os.path.exists("/tmp/.X%s-lock" % n))

    def open_window(self, d, colour, x, y, *extra):
        p = d.start([colour_window(), colour, str(x), str(y), *extra])
        w = d.wait_for(lambda: d.client_windows(p.pid), what="the %s window" % colour)[0]
        # Drawn once the window is where it was asked to be and shows its colour.
        d.wait_for(lambda: d.geometry(w)[:2] == (x, y), what="the window placed")
        return p, w


class DesktopLayout(HarnessTest):
    def test_work_area_excludes_the_panel(self):
        # kind, panel, work area, the panel's strip on the screen, a point on the bare desktop
        cases = [
            ("openbox", "bottom", (0, 0, 1024, 738), (0, 738, 1024, 30), (512, 700)),
            ("openbox", "right", (0, 0, 984, 768), (984, 0, 40, 768), (950, 384)),
            ("openbox", "top", (0, 30, 1024, 738), (0, 0, 1024, 30), (512, 40)),
            ("openbox", "none", (0, 0, 1024, 768), None, (512, 760)),
            ("bare", None, (0, 0, 1024, 768), None, (512, 760)),
            # xfce4-panel of size 30 draws a line of border above it
            ("xfce", None, (0, 0, 1024, 737), (0, 737, 1024, 31), (512, 700)),
        ]
        for kind, panel, work, strip, bare in cases:
            with self.subTest(kind=kind, panel=panel):
                with Desk(panel, kind=kind) as d:
                    display = d.display
                    self.assertEqual(d.workarea(), work)
                    self.assertEqual(d.panel_geometry(), strip)
                    self.assertEqual(d.tray_owner() is not None, strip is not None)
                    self.assertTrue(wm_ready(d.x), "no window manager")
                    manager = d.x.text(d.x.cardinals(d.x.root, "_NET_SUPPORTING_WM_CHECK")[0], "_NET_WM_NAME")
                    self.assertEqual(manager, {"xfce": "Xfwm4"}.get(kind, "Openbox"))
                    self.assertTrue(d.colour_near(d.pixel(*bare), BACKGROUND, 0), d.pixel(*bare))
                    if strip:  # tint2 paints its strip: not the desktop's grey there
                        sx, sy, sw, sh = strip
                        self.assertFalse(d.colour_near(d.pixel(sx + sw // 2, sy + sh // 2), BACKGROUND, 8))
                self.assertTornDown(display)

    def test_two_desks_start_at_once(self):
        desks = [Desk("bottom", compositor=False), Desk("right", compositor=False)]
        errors = []

        def begin(d):
            try:
                d.begin()
            except Exception as e:  # reported below
                errors.append(e)
        threads = [threading.Thread(target=begin, args=(d,)) for d in desks]
        try:
            for t in threads:
                t.start()
            for t in threads:
                t.join(60)
            self.assertEqual(errors, [])
            self.assertNotEqual(desks[0].display, desks[1].display)
            self.assertEqual(desks[0].workarea(), (0, 0, 1024, 738))
            self.assertEqual(desks[1].workarea(), (0, 0, 984, 768))
        finally:
            displays = [d.display for d in desks if d.display]
            for d in desks:
                d.stop()
        for display in displays:
            self.assertTornDown(display)


class CompositorAndWindows(HarnessTest):
    def test_opacity_is_drawn_by_the_compositor(self):
        # compositor, pixel expected at 150/255
        for compositor, expected in ((True, BLUE_AT_150), (False, LAUNCHER_BLUE)):
            with self.subTest(compositor=compositor):
                with Desk("bottom", compositor=compositor) as d:
                    self.assertEqual(d.x.selection_owner("_NET_WM_CM_S0") != 0, compositor)
                    p, w = self.open_window(d, BLUE, 100, 100)
                    d.wait_for(lambda: d.colour_near(d.pixel(150, 150), LAUNCHER_BLUE), what="the opaque colour")
                    self.assertIsNone(d.opacity(w))
                    d.set_opacity(w, OPACITY_150)
                    self.assertEqual(d.opacity(w), OPACITY_150)
                    if compositor:
                        d.wait_for(lambda: d.colour_near(d.pixel(150, 150), expected), what="the blend")
                    else:
                        time.sleep(0.3)  # a while in which nothing may blend it
                    self.assertTrue(d.colour_near(d.pixel(150, 150), expected), d.pixel(150, 150))
                    self.assertTrue(d.colour_near(d.pixel(99, 99), BACKGROUND, 0))  # just outside
                    self.assertEqual(d.geometry(w), (100, 100, 200, 150))
                self.assertIsNotNone(p.poll(), "a started program outlived its desk")

    def test_window_reads_and_input(self):
        with Desk("bottom", compositor=False) as d:
            p, w = self.open_window(d, "#FF0000", 100, 100, "--title", "harness red")
            self.assertEqual(d.windows(p.pid), [w])
            self.assertEqual(d.wm_name(w), "harness red")
            self.assertEqual(d.wm_pid(w), p.pid)
            self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", d.window_type(w))
            self.assertEqual(d.net_wm_state(w), [])
            # openbox moves a window dragged with Alt held, by the drag's distance.
            d.drag(150, 150, 250, 300, hold=("alt",))
            d.wait_for(lambda: d.geometry(w) == (200, 250, 200, 150), what="the move, now %s" % (d.geometry(w),))
            d.key("super+d")  # openbox: show the desktop
            d.wait_for(lambda: d.cardinals(d.x.root, "_NET_SHOWING_DESKTOP") == [1], what="show desktop")
            self.assertFalse(d.mapped(w))
            d.stop()
            self.assertIsNotNone(p.poll())


class PanelTasksAndTray(HarnessTest):
    def test_task_list_tray_and_panel_restart(self):
        with Desk("right") as d:
            a, wa = self.open_window(d, "#FF0000", 100, 100, "--title", "A", "--tray")
            d.wait_for(lambda: d.task_button(wa), what="A's task button")
            b, wb = self.open_window(d, "#00FF00", 400, 100, "--title", "B")
            d.wait_for(lambda: d.task_button(wb), what="B's task button")
            self.assertEqual(sorted(d.taskbar_windows()), sorted([wa, wb]))
            slot_a, slot_b = d.task_button(wa), d.task_button(wb)
            self.assertNotEqual(slot_a, slot_b)

            # The tray icon of A: docked inside the panel's strip, A's own window.
            icons = d.wait_for(lambda: d.tray_icons_of(a.pid), what="A's tray icon")
            self.assertEqual(len(icons), 1)
            self.assertEqual(d.tray_icons_of(b.pid), [])
            ix, iy, iw, ih = icons[0]["geometry"]
            self.assertTrue(icons[0]["mapped"])
            self.assertTrue(984 <= ix and ix + iw <= 1024 and 0 <= iy and iy + ih <= 768, icons[0])
            self.assertEqual(icons[0]["wm_class"][0], "e2e_colour_window")

            # Skip-taskbar takes A off the list; tint2 moves B's button into A's place.
            d.request_wm_state(wa, "add", "_NET_WM_STATE_SKIP_TASKBAR")
            d.wait_for(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in d.net_wm_state(wa), what="skip-taskbar")
            self.assertFalse(d.in_taskbar(wa))
            self.assertIsNone(d.task_button(wa))
            if slot_a[1] < slot_b[1]:
                d.wait_for(lambda: d.task_button(wb) == slot_a, what="B's button in A's place")

            # Clicking B's task button while B is active minimizes it (tint2's toggle_iconify).
            d.run(["xdotool", "windowactivate", "--sync", str(wb)])
            bx, by, bw, bh = d.task_button(wb)
            d.click(bx + bw // 2, by + bh // 2)
            d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in d.net_wm_state(wb), what="B minimized")

            d.stop_panel()
            self.assertEqual(d.workarea(), (0, 0, 1024, 768))
            self.assertEqual(d.tray_icons(), [])
            self.assertEqual(d.taskbar_windows(), [])
            d.start_panel()
            self.assertEqual(d.workarea(), (0, 0, 984, 768))
            d.wait_for(lambda: d.tray_icons_of(a.pid), what="A's icon docked again")
            d.restart_panel()
            d.wait_for(lambda: d.tray_icons_of(a.pid), what="A's icon docked after a restart")


class Teardown(HarnessTest):
    CHILD = r"""
import sys, time
from harness.desk import Desk
d = Desk("bottom", compositor=False).begin()
print(d.display, flush=True)
if sys.argv[1] == "raise":
    with d:
        raise RuntimeError("a failing test")
time.sleep(60)  # held until the test ends it
"""

    def run_child(self, how):
        child = subprocess.Popen([sys.executable, "-c", self.CHILD, how], env=dict(os.environ, PYTHONPATH=desk.E2E),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            display = child.stdout.readline().strip()
            self.assertRegex(display, r"^:\d+$", child.stderr.read() if not display else "")
            self.assertTrue(desk_processes(display))
            if how != "raise":
                os.kill(child.pid, {"term": signal.SIGTERM, "int": signal.SIGINT, "kill": signal.SIGKILL}[how])
            child.wait(30)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            child.stdout.close()
            child.stderr.close()
        return display

    def test_desk_ends_with_its_test_however_it_ends(self):
        for how in ("raise", "term", "int", "kill"):
            with self.subTest(how=how):
                display = self.run_child(how)
                # after SIGKILL only the desk's watchdog can clean up: allow it its poll
                desk.wait_for(lambda: not desk_processes(display), timeout=10, what="teardown")
                self.assertTornDown(display)


if __name__ == "__main__":
    unittest.main(verbosity=2)
