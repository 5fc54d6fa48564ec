#!/usr/bin/env python3
"""The xfce desk itself: xfwm4 compositing, xfce4-panel at the bottom with
its status tray on the desk's own session bus, and a program's tray icon
registered as a status-notifier item, found in the panel and clicked."""

import os
import re
import signal
import time
import unittest

from harness import desk
from harness.probe_client import FifoProbe
from harness import tray as t
from harness.constants import BACKGROUND, BLUE, BLUE_AT_150, DOUBLE_CLICK_GAP, END_TIMEOUT

ITEM = "org.kde.StatusNotifierItem"


class XfceDesk(desk.DeskTest):
    kind = "xfce"
    compositor = True

    def item_property(self, item, name):
        service, path = item.split("/", 1)
        reply = self.d.dbus(service, "/" + path, "org.freedesktop.DBus.Properties.Get",
                            "string:" + ITEM, "string:" + name)
        m = re.search(r'variant\s+(?:string|object path) "([^"]*)"', reply)
        return m.group(1) if m else reply

    def assert_in_tray(self, place):
        area, panel = self.d.tray_area(), self.d.panel_geometry()
        self.assertTrue(t.inside(panel, area), (panel, area))
        self.assertTrue(t.inside(area, place), (area, place))

    def test_panel_tray_bus_and_compositor(self):
        d = self.d
        self.assertTrue(d.bus.startswith("unix:path=" + d.state), d.bus)
        self.assertEqual(d.env["DBUS_SESSION_BUS_ADDRESS"], d.bus)
        panel = d.panel_window()
        self.assertEqual(d.window_type(panel), ["_NET_WM_WINDOW_TYPE_DOCK"])
        self.assertEqual(d.geometry(panel), (0, 737, 1024, 31))
        self.assertEqual(d.workarea(), (0, 0, 1024, 737))
        # One tray for both protocols: the status tray plugin owns the XEmbed
        # selection and is the status-notifier watcher and host.
        self.assertIsNotNone(d.tray_owner())
        watcher = d.bus_pid("org.kde.StatusNotifierWatcher")
        with open("/proc/%d/cmdline" % watcher, "rb") as f:
            self.assertIn(b"libsystray.so", f.read())
        host = d.dbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                      "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                      "string:IsStatusNotifierHostRegistered")
        self.assertIn("boolean true", host)
        d.wait_for(lambda: d.status_items() == [], what="an empty tray, now %s" % d.status_items())
        # xfwm4 draws opacity.
        p = d.start([desk.helper_path("e2e_colour_window"), BLUE, "100", "100", "--opacity", "150"])
        self.started.append(p)
        w = d.wait_for(lambda: d.client_windows(p.pid), what="the window")[0]
        self.assertEqual(d.geometry(w), (100, 100, 200, 150))
        d.wait_for(lambda: d.colour_near(d.pixel(150, 150), BLUE_AT_150),
                   what="the blend at 150/255, now %s" % (d.pixel(150, 150),))
        self.assertTrue(d.colour_near(d.pixel(99, 120), BACKGROUND, 0), d.pixel(99, 120))

    def test_program_icon_registered_and_drawn_in_the_tray(self):
        d = self.d
        program = desk.program_path()
        p = d.start([program], name="nimbet")
        self.started.append(p)
        d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + desk.Desk.log(p))
        items = d.wait_for(lambda: d.status_items_of(p.pid), what="the icon registered\n" + desk.Desk.log(p))
        self.assertEqual(len(items), 1, items)
        self.assertEqual(self.item_property(items[0], "Id"), os.path.basename(program))
        place = d.wait_for(lambda: d.status_icon_place(p.pid), what="the icon drawn in the tray")
        self.assert_in_tray(place)
        self.assertTrue(place[2] >= 8 and place[3] >= 8, place)
        d.screenshot(os.path.join(t.shots_dir(), "xfce_desk.png"))
        # The program ends: its item leaves the watcher and the tray.
        os.kill(p.pid, signal.SIGTERM)
        self.assertEqual(p.wait(END_TIMEOUT), 0, desk.Desk.log(p))
        d.wait_for(lambda: not d.status_items_of(p.pid) and d.status_items() == [], what="the item gone")
        d.wait_for(lambda: d.status_icon_place(p.pid) is None, what="the icon no longer drawn")

    def test_a_click_at_the_icons_place_reaches_the_program(self):
        d = self.d
        p = FifoProbe(d, desk.helper_path("e2e_desktop_probe"))
        self.started.append(p)
        self.assertEqual(p.ask("tray", "add"), "ok")
        # as the desk first is, after the panel was stopped and started, and restarted
        for name, change in (("first", None), ("stopped and started", lambda: (d.stop_panel(), d.start_panel())),
                             ("restarted", d.restart_panel)):
            with self.subTest(name):
                if change:
                    change()
                    self.assertEqual(d.workarea(), (0, 0, 1024, 737))
                place = d.wait_for(lambda: d.status_icon_place(p.pid), what="the probe's icon drawn")
                self.assert_in_tray(place)
                time.sleep(DOUBLE_CLICK_GAP)
                mark = len(p.events())
                d.click(*t.centre(place))
                self.assertEqual(p.events_after(mark, 2, "the click's messages"), ["tray 513", "tray 514"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
