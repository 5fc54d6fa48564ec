#!/usr/bin/env python3
"""The tray menu on a status-notifier tray (xfce4-panel on the desk's own
session bus): the menu exported over com.canonical.dbusmenu and drawn by the
panel, run with the keyboard in the panel's menu; left and middle clicks;
the item's name and tooltip; the panel restarted; every way the program ends
unregistering the item."""

import os
import re
import signal
import time
import unittest

from harness import desk
from harness.desk import Desk
from harness import tray as t
from harness.constants import DOUBLE_CLICK_GAP, END_TIMEOUT

ITEM = "org.kde.StatusNotifierItem"
MENU = ["Back Colour", "Text Colour", "-", "Load", "-", "Restore", "-", "Exit"]
# Down-arrow presses from an opened menu to each command: the panel's menu
# skips separators.
DOWNS = {"Load": 3, "Restore": 4, "Exit": 5}


class StatusTrayMenu(desk.DeskTest):
    kind = "xfce"

    def start_program(self):
        d = self.d
        p = d.start([desk.program_path()], name="nimbet")
        self.started.append(p)
        self.launcher = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + Desk.log(p))[0]
        items = d.wait_for(lambda: d.status_items_of(p.pid), what="the item registered\n" + Desk.log(p))
        self.assertEqual(len(items), 1, items)
        self.item = items[0]
        self.place = d.wait_for(lambda: d.status_icon_place(p.pid), what="the icon drawn in the tray")
        return p

    def item_property(self, name):
        service, path = self.item.split("/", 1)
        return self.d.dbus(service, "/" + path, "org.freedesktop.DBus.Properties.Get",
                           "string:" + ITEM, "string:" + name)

    def exported_menu(self):
        """The entries of the exported menu, in order: labels, "-" for separators."""
        path = re.search(r'object path "([^"]*)"', self.item_property("Menu")).group(1)
        reply = self.d.dbus(self.item.split("/", 1)[0], path, "com.canonical.dbusmenu.GetLayout",
                            "int32:0", "int32:-1", "array:string:")
        entries = []
        # Each child is a struct (id, properties, children) inside a variant.
        for child in re.split(r"variant\s+struct {", reply)[1:]:
            label = re.search(r'string "label"\s+variant\s+string "([^"]*)"', child)
            if label:
                entries.append(label.group(1))
            elif re.search(r'string "type"\s+variant\s+string "separator"', child):
                entries.append("-")
        return entries

    def host_pid(self):
        """The panel's tray plugin: the watcher, the host, and the menu's owner."""
        return self.d.bus_pid("org.kde.StatusNotifierWatcher")

    def menus_on_screen(self):
        """The panel's menus that are on the screen (GTK keeps a mapped helper window off it)."""
        out = []
        for w in t.menus(self.d, self.host_pid()):
            g = self.d.geometry(w)
            if g and g[0] + g[2] > 0 and g[1] + g[3] > 0:
                out.append(w)
        return out

    def open_menu(self, shot=None):
        d = self.d
        time.sleep(DOUBLE_CLICK_GAP)
        d.click(*t.centre(self.place), button=3)
        menu = d.wait_for(lambda: self.menus_on_screen(), what="the panel's menu for the icon")[0]
        x, y, w, h = t.wait_stable(lambda: d.geometry(menu))
        # GTK's menu window may reach past the screen's edge (room for a shadow).
        x0, y0 = max(x, 0), max(y, 0)
        geometry = (x0, y0, min(x + w, 1024) - x0, min(y + h, 768) - y0)
        if shot:
            t.grab(d, geometry, os.path.join(t.shots_dir(), shot))
        return menu, geometry

    def choose(self, command):
        menu, _ = self.open_menu()
        time.sleep(0.2)  # the menu's keyboard grab, which nothing outside shows
        self.d.key(*(["Down"] * DOWNS[command]), "Return")
        self.d.wait_for(lambda: menu not in self.menus_on_screen(), what="the menu closed")

    def test_item_and_its_exported_menu(self):
        p = self.start_program()
        self.assertEqual(self.exported_menu(), MENU)
        self.assertIn('string "Nimbet Note ++"', self.item_property("Title"))
        self.assertIn('string "nimbet-note"', self.item_property("Id"))
        self.assertIn("boolean false", self.item_property("ItemIsMenu"))
        tip = self.item_property("ToolTip")
        self.assertIn('string "Nimbet Note ++"', tip)
        pixmaps = self.item_property("IconPixmap")
        sizes = sorted({int(s) for s in re.findall(r"struct {\s*int32 (\d+)\s*int32 \1", pixmaps)})
        self.assertEqual(sizes, [16, 22, 24, 32, 48, 64])
        # What the panel draws is that menu: five commands and three separators.
        menu, (x, y, w, h) = self.open_menu(shot="status_tray_menu.png")
        rows = t.wait_stable(lambda: t.menu_layout(t.grab(self.d, (x, y, w, h))))
        self.assertTrue(t.inside((0, 0, 1024, 737), (x, y, w, h)), "above the panel: %s" % ((x, y, w, h),))
        self.assertEqual([kind for kind, _top, _bottom in rows],
                         ["text", "text", "separator", "text", "separator", "text", "separator", "text"])
        self.d.key("Escape")
        self.assertEqual(len(self.d.client_windows(p.pid)), 1, "Escape runs nothing")

    # What hosts call on an item and its menu outside of a click's command,
    # with the arguments they send (Plasma 6 and GNOME's AppIndicator hand
    # over an activation token first).
    HOST_CALLS = [
        ("item", ITEM + ".ProvideXdgActivationToken", ["string:kwin-token-1"]),
        ("item", ITEM + ".ProvideXdgActivationToken", ["string:"]),
        ("item", ITEM + ".Activate", ["int32:900", "int32:740"]),
        ("item", ITEM + ".SecondaryActivate", ["int32:900", "int32:740"]),
        ("item", ITEM + ".Scroll", ["int32:-120", "string:vertical"]),
        ("item", "org.freedesktop.DBus.Properties.GetAll", ["string:" + ITEM]),
        ("item", "org.freedesktop.DBus.Introspectable.Introspect", []),
        ("menu", "com.canonical.dbusmenu.GetLayout", ["int32:0", "int32:-1", "array:string:"]),
        ("menu", "com.canonical.dbusmenu.AboutToShow", ["int32:0"]),
        ("menu", "com.canonical.dbusmenu.GetGroupProperties", ["array:int32:1,2,3", "array:string:label"]),
        ("menu", "com.canonical.dbusmenu.GetProperty", ["int32:1", "string:label"]),
        ("menu", "com.canonical.dbusmenu.Event", ["int32:0", "string:opened", "variant:int32:0", "uint32:0"]),
        ("menu", "com.canonical.dbusmenu.Event", ["int32:0", "string:closed", "variant:int32:0", "uint32:0"]),
        ("menu", "org.freedesktop.DBus.Properties.GetAll", ["string:com.canonical.dbusmenu"]),
    ]

    def test_every_call_a_host_makes_is_answered_without_a_word(self):
        d = self.d
        p = self.start_program()
        service, path = self.item.split("/", 1)
        menu_path = re.search(r'object path "([^"]*)"', self.item_property("Menu")).group(1)
        said = Desk.log(p)
        for on, method, args in self.HOST_CALLS:
            with self.subTest(method=method, args=args):
                r = d.run(["dbus-send", "--session", "--print-reply", "--dest=" + service,
                           "/" + path if on == "item" else menu_path, method, *args], check=False)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotIn("Error", r.stdout + r.stderr)
        # Qt says on standard error what it could not answer, after the reply.
        time.sleep(0.5)
        self.assertEqual(Desk.log(p)[len(said):], "")
        self.assertEqual(d.client_windows(p.pid), [self.launcher], "none of them made or opened a window")

    def test_left_and_middle_click_do_nothing(self):
        d = self.d
        p = self.start_program()
        for button in (1, 2):
            with self.subTest(button=button):
                time.sleep(DOUBLE_CLICK_GAP)
                d.click(*t.centre(self.place), button=button)
                time.sleep(1.0)  # a while in which no menu may open
                self.assertEqual(self.menus_on_screen(), [])
                self.assertEqual(t.menus(d, p.pid), [])
                self.assertEqual(d.client_windows(p.pid), [self.launcher])

    def test_keyboard_in_the_panels_menu_load_restore_exit(self):
        d = self.d
        p = self.start_program()
        place = d.frame_geometry(self.launcher)
        self.choose("Load")
        notes = d.wait_for(lambda: [w for w in d.client_windows(p.pid) if w != self.launcher],
                           what="a note made by Load\n" + Desk.log(p))
        self.assertEqual(len(notes), 1, notes)
        self.choose("Restore")
        d.wait_for(lambda: self.launcher in d.client_windows(p.pid), what="the launcher restored")
        self.assertEqual(t.wait_stable(lambda: d.frame_geometry(self.launcher)), place)
        self.choose("Exit")
        self.assertEqual(p.wait(END_TIMEOUT), 0, Desk.log(p))
        d.wait_for(lambda: d.status_items() == [], what="the item unregistered, now %s" % d.status_items())

    def test_the_item_comes_back_after_a_panel_restart(self):
        d = self.d
        p = self.start_program()
        d.restart_panel()
        d.wait_for(lambda: d.status_items_of(p.pid), 15, what="the item registered again\n" + Desk.log(p))
        self.place = d.wait_for(lambda: d.status_icon_place(p.pid), what="the icon drawn again")
        self.assertEqual(self.exported_menu(), MENU)
        self.choose("Load")
        d.wait_for(lambda: len(d.client_windows(p.pid)) == 2, what="Load from the new panel's menu")

    def test_a_panel_gone_for_good_is_said_once_and_its_return_is_taken(self):
        d = self.d
        p = self.start_program()
        place = d.frame_geometry(self.launcher)
        # Counted from before the stop: the program's wait starts when the
        # tray goes, which on a loaded machine is well before stop_panel returns.
        gone = time.monotonic()
        d.stop_panel()
        self.addCleanup(d.start_panel)  # the next tests need the panel, also when this one fails
        d.wait_for(lambda: "notification area went away" in Desk.log(p), 15,
                   what="the word on standard error\n" + Desk.log(p))
        self.assertGreaterEqual(time.monotonic() - gone, 4, "said before the panel had a chance to return")
        # A shown launcher stays shown, and takes the corner the panel left
        # (the desk's screen is 768 px high).
        self.assertTrue(d.mapped(self.launcher))
        corner = (place[0], 768 - place[3], place[2], place[3])
        d.wait_for(lambda: d.frame_geometry(self.launcher) == corner,
                   what="the launcher in the corner, now %s" % (d.frame_geometry(self.launcher),))
        d.start_panel()
        d.wait_for(lambda: d.status_items_of(p.pid), 15, what="the item registered again\n" + Desk.log(p))
        self.assertEqual(Desk.log(p).count("notification area went away"), 1, Desk.log(p))
        self.assertNotIn("no notification area found", Desk.log(p))

    def test_signals_unregister_the_item(self):
        d = self.d
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                p = self.start_program()
                os.kill(p.pid, sig)
                self.assertEqual(p.wait(END_TIMEOUT), 0, Desk.log(p))
                d.wait_for(lambda: d.status_items() == [], what="the item unregistered, now %s" % d.status_items())


class NoTray(desk.DeskTest):
    """A bare window manager: no panel, no tray on either protocol."""
    kind = "bare"

    def docked(self, pid):
        """pid's windows that a tray holds: the tray's children, no longer the root's."""
        d = self.d
        return [w for w in d.windows(pid) if d._safe(lambda x, w=w: x.query_tree(w)[0] != x.root, False)]

    def test_said_once_and_the_minimized_launcher_stays_reachable(self):
        d = self.d
        p = d.start([desk.program_path()], name="nimbet")
        self.started.append(p)
        launcher = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + Desk.log(p))[0]
        place = d.wait_for(lambda: d.frame_geometry(launcher), what="the launcher's place")
        d.wait_for(lambda: "no notification area" in Desk.log(p), what="the word on standard error\n" + Desk.log(p))
        # Minimized, it stays the window manager's (iconic), so the window
        # manager brings it back; several rounds, said only once.
        for round_ in range(1, 4):
            with self.subTest(round=round_):
                d.run(["xdotool", "windowminimize", str(launcher)])
                d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in (d.net_wm_state(launcher) or []),
                           what="the launcher minimized, now %s" % d.net_wm_state(launcher))
                time.sleep(0.5)  # a while in which it must stay managed
                self.assertIn(launcher, d.client_list(), "still managed, not withdrawn")
                self.assertIn("_NET_WM_STATE_HIDDEN", d.net_wm_state(launcher))
                d.run(["xdotool", "windowactivate", str(launcher)])
                d.wait_for(lambda: d.mapped(launcher), what="the launcher back\n" + Desk.log(p))
                d.wait_for(lambda: d.frame_geometry(launcher) == place, what="the launcher in its place")
        self.assertEqual(Desk.log(p).count("no notification area"), 1, Desk.log(p))
        # A tray that starts later shows the icon; a minimized launcher then hides.
        d.run(["xdotool", "windowminimize", str(launcher)])
        d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in (d.net_wm_state(launcher) or []), what="minimized")
        tray = d.start(["tint2", "-c", "/etc/xdg/tint2/tint2rc"], name="tint2")
        self.started.append(tray)
        d.wait_for(d.tray_owner, what="the tray")
        # Docked, the icon's window is the tray's child, no longer the root's.
        d.wait_for(lambda: [w for w in d.windows(p.pid)
                            if d._safe(lambda x, w=w: x.query_tree(w)[0] != x.root, False)],
                   what="the icon docked once a tray runs\n" + Desk.log(p))
        d.wait_for(lambda: launcher not in d.client_list(), what="the launcher hidden once the icon shows")
        os.kill(p.pid, signal.SIGTERM)
        self.assertEqual(p.wait(END_TIMEOUT), 0, Desk.log(p))

    def test_a_tray_gone_for_good_brings_the_hidden_launcher_back_minimized(self):
        d = self.d
        tray = d.start(["tint2", "-c", "/etc/xdg/tint2/tint2rc"], name="tint2")
        self.started.append(tray)
        d.wait_for(d.tray_owner, what="the tray")
        p = d.start([desk.program_path()], name="nimbet")
        self.started.append(p)
        launcher = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + Desk.log(p))[0]
        place = d.wait_for(lambda: d.frame_geometry(launcher), what="the launcher's place")
        d.wait_for(lambda: self.docked(p.pid), what="the icon docked\n" + Desk.log(p))
        d.run(["xdotool", "windowminimize", str(launcher)])
        d.wait_for(lambda: launcher not in d.client_list(), what="the launcher hidden behind the icon")

        for round_ in (1, 2):
            with self.subTest(round=round_):
                d.kill(tray)
                self.started.remove(tray)
                gone = time.monotonic()
                # A panel that restarts at once is waited for: nothing moves.
                time.sleep(2)
                self.assertNotIn(launcher, d.client_list(), "back before the tray had a chance to return")
                d.wait_for(lambda: launcher in d.client_list(), 15,
                           what="the launcher back on the window manager's list\n" + Desk.log(p))
                self.assertGreaterEqual(time.monotonic() - gone, 4)
                d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in (d.net_wm_state(launcher) or []),
                           what="shown minimized, now %s" % d.net_wm_state(launcher))
                self.assertEqual(Desk.log(p).count("notification area went away"), 1, Desk.log(p))
                # The window manager brings it back, in its place; minimized again it stays iconic.
                d.run(["xdotool", "windowactivate", str(launcher)])
                d.wait_for(lambda: d.mapped(launcher), what="the launcher restored\n" + Desk.log(p))
                d.wait_for(lambda: d.frame_geometry(launcher) == place, what="the launcher in its place")
                d.run(["xdotool", "windowminimize", str(launcher)])
                d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in (d.net_wm_state(launcher) or []), what="minimized")
                time.sleep(0.5)  # a while in which it must stay listed
                self.assertIn(launcher, d.client_list(), "kept on the list while there is no tray")
                # A tray again: the icon docks and the minimized launcher hides.
                tray = d.start(["tint2", "-c", "/etc/xdg/tint2/tint2rc"], name="tint2")
                self.started.append(tray)
                d.wait_for(lambda: self.docked(p.pid), 15, what="the icon docked again\n" + Desk.log(p))
                d.wait_for(lambda: launcher not in d.client_list(), what="the launcher hidden once the icon shows")
        self.assertNotIn("no notification area found", Desk.log(p))
        os.kill(p.pid, signal.SIGTERM)
        self.assertEqual(p.wait(END_TIMEOUT), 0, Desk.log(p))


if __name__ == "__main__":
    unittest.main(verbosity=2)
