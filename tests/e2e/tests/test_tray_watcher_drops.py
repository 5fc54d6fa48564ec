#!/usr/bin/env python3
"""A status-notifier watcher that lets the program's first registration go
wrong, as GNOME's AppIndicator extension 46 does when its own first reading
of an item's properties fails ("Argument two may not be null"): it takes the
item and drops it a moment later, or refuses it. The program's item, still on
the bus, registers again and stays registered, without asking again and
again. And a tray that goes, followed by a watcher that refuses the item
every time: the launcher hidden behind the icon comes back minimized, as
when no tray comes at all. The watcher is a small one of the test's own
(python3-gi) on a bus of the test's own, on a desk with no tray of any other
kind."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from harness import desk
from harness.desk import Desk

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def watcher(mode):
    """The watcher itself: prints "register SERVICE" for each registration
    asked of it and "listed N" whenever its list changes."""
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items, asked = [], []
    iface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    path, name = "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"

    def changed():
        print("listed %d" % len(items), flush=True)
        bus.emit_signal(None, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", GLib.Variant(
            "(sa{sv}as)", (name, {"RegisteredStatusNotifierItems": GLib.Variant("as", items)}, [])))

    def drop(service):
        if service in items:
            items.remove(service)
            bus.emit_signal(None, path, name, "StatusNotifierItemUnregistered", GLib.Variant("(s)", (service,)))
            changed()
        return False

    def call(_c, _sender, _path, _iface, method, params, invocation):
        if method != "RegisterStatusNotifierItem":
            invocation.return_value(None)
            return
        service = params.unpack()[0]
        asked.append(service)
        print("register %s" % service, flush=True)
        if mode == "refuses-all" or (mode == "refuses" and len(asked) == 1):
            invocation.return_dbus_error("org.gnome.gjs.JSError.ValueError", "Argument two may not be null")
            return
        if service not in items:
            items.append(service)
            bus.emit_signal(None, path, name, "StatusNotifierItemRegistered", GLib.Variant("(s)", (service,)))
            changed()
        invocation.return_value(None)
        if mode == "drops" and len(asked) == 1:
            GLib.timeout_add(300, drop, service)

    def prop(_c, _sender, _path, _iface, prop_name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[prop_name]

    bus.register_object(path, iface, call, prop, None)
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), None)
    GLib.MainLoop().run()


def end(proc):
    proc.kill()
    proc.wait()


def read(path):
    with open(path) as f:
        return f.read()


class WatcherDrops(desk.DeskTest):
    kind = "bare"

    @classmethod
    def needs(cls):
        desk.program_path()

    def lines(self, log):
        return read(log).split("\n")

    def start_bus(self):
        """A session bus of the test's own: its address."""
        state = tempfile.mkdtemp(prefix="watcher.")
        address = "unix:path=%s/bus" % state
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + address],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end, bus)
        self.d.wait_for(lambda: os.path.exists(state + "/bus"), what="the bus")
        return state, address

    def start_watcher(self, state, address, mode):
        """The watcher on that bus, ready: its process and its log."""
        log = os.path.join(state, "watcher.%s.log" % mode)
        with open(log, "w") as out:
            # The system's python3, which has python3-gi.
            w = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--watcher", mode],
                                 env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address), stdout=out,
                                 stderr=subprocess.STDOUT)
        self.addCleanup(end, w)
        self.d.wait_for(lambda: "ready" in self.lines(log), what="the watcher\n" + read(log))
        return w, log

    def test_the_item_registers_again_after_a_first_registration_gone_wrong(self):
        for mode in ("drops", "refuses"):
            with self.subTest(mode=mode):
                state, address = self.start_bus()
                env = {"DBUS_SESSION_BUS_ADDRESS": address}
                _, log = self.start_watcher(state, address, mode)
                p = self.d.start([desk.program_path()], env=env)
                self.started.append(p)
                # Asked twice: the first went wrong, the second holds.
                self.d.wait_for(lambda: [line for line in self.lines(log) if line.startswith("register")][1:], 10,
                                what="a second registration\n%s\n%s" % (read(log), Desk.log(p)))
                self.d.wait_for(lambda: self.lines(log)[-2:-1] == ["listed 1"], 5, what="the item listed")
                time.sleep(3)  # a registration that holds is not asked for again
                registrations = [line for line in self.lines(log) if line.startswith("register")]
                self.assertEqual(len(registrations), 2, read(log))
                self.assertEqual(len(set(registrations)), 1, "one item, the same name both times")
                self.assertEqual(self.lines(log)[-2], "listed 1", read(log))
                self.assertIsNone(p.poll(), Desk.log(p))
                self.d.kill(p)

    def test_a_tray_gone_then_a_watcher_that_refuses_brings_the_hidden_launcher_back(self):
        d = self.d
        state, address = self.start_bus()
        w, took = self.start_watcher(state, address, "takes")
        p = d.start([desk.program_path()], env={"DBUS_SESSION_BUS_ADDRESS": address})
        self.started.append(p)
        launcher = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher\n" + Desk.log(p))[0]
        d.wait_for(lambda: d.frame_geometry(launcher), what="the launcher's place")
        d.wait_for(lambda: "listed 1" in self.lines(took), what="the item registered\n" + read(took))
        d.run(["xdotool", "windowminimize", str(launcher)])
        d.wait_for(lambda: launcher not in d.client_list(), what="the launcher hidden behind the icon")

        end(w)
        gone = time.monotonic()
        # The new watcher comes while the program still waits for the old one's return.
        _, log = self.start_watcher(state, address, "refuses-all")
        d.wait_for(lambda: any(line.startswith("register") for line in self.lines(log)), 10,
                   what="the item offered to the new watcher\n" + read(log))
        d.wait_for(lambda: launcher in d.client_list(), 20,
                   what="the launcher back on the window manager's list\n%s\n%s" % (read(log), Desk.log(p)))
        self.assertGreaterEqual(time.monotonic() - gone, 4, "back before the tray had a chance to return")
        d.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in (d.net_wm_state(launcher) or []),
                   what="shown minimized, now %s" % d.net_wm_state(launcher))
        self.assertEqual(Desk.log(p).count("notification area went away"), 1, Desk.log(p))
        self.assertIsNone(p.poll(), Desk.log(p))
        self.d.kill(p)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--watcher"]:
        watcher(sys.argv[2])
    else:
        unittest.main()
