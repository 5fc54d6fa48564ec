#!/usr/bin/env python3
"""GNOME Shell with its AppIndicator extension (the desk of make desktops,
headless, XWayland): the program's status-notifier item registers and the
top bar draws its icon at every start, whether the extension is on before
the program starts or is switched on after it (its watcher and its XEmbed
tray then come up while the program already runs). Skipped where GNOME
Shell, the extension or XWayland is not installed (make desktops installs
them), or without root (the desk runs in namespaces of its own)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness import desk
from runners import desktops

STARTS = 5  # of each order
ORDERS = ("extension first", "program first")


def extension(d, verb):
    """gnome-extensions enable|disable, as the shell's user on its bus."""
    subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "gnome-extensions", verb,
                    desktops.GNOME_TRAY_EXTENSION], env=d.compositor_env, capture_output=True, check=True,
                   timeout=30)


def watcher_up(d):
    try:
        return "org.kde.StatusNotifierWatcher" in d.dbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus.ListNames")
    except subprocess.SubprocessError:
        return False


def one_start(d, order, shots, index):
    """The program started in the given order with the extension; what the
    watcher and the bar showed of it."""
    if order == "program first":
        extension(d, "disable")
        d.wait_for(lambda: not watcher_up(d), 20, what="the watcher gone")
    else:
        extension(d, "enable")
        d.wait_for(lambda: watcher_up(d), 20, what="the watcher up")
    d.wait_for(lambda: not d.status_items() if watcher_up(d) else True, 10, what="no item left")
    time.sleep(1)  # the bar settled after the extension's change, before its picture
    d.remember_bar()
    proc = d.start([desk.program_path()], env={"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
    try:
        d.wait_for(lambda: d.windows(proc.pid), 20, what="the launcher mapped")
        if order == "program first":
            extension(d, "enable")
        began = time.monotonic()
        try:
            d.wait_for(lambda: d.status_items_of(proc.pid), 15, what="the item registered")
            icon = d.wait_for(d.bar_icon, 10, what="the icon in the bar")
            return {"ok": True, "text": "registered, icon at %d, %d in %.1f s" % (
                icon[0], icon[1], time.monotonic() - began)}
        except TimeoutError as e:
            d.screenshot(os.path.join(shots, "missed-%s-%d.png" % (order.split()[0], index)))
            return {"ok": False, "text": "%s; items %s" % (str(e).splitlines()[0], d.status_items())}
    finally:
        d.kill(proc)


def inside(out):
    """In the namespace: one shell, every start of both orders."""
    shots = os.path.dirname(out)
    d = desktops.WaylandDesk("gnome-shell", bar="top bar")
    results = {}
    try:
        d.begin()
        for order in ORDERS:
            results[order] = [one_start(d, order, shots, i) for i in range(STARTS)]
    except Exception as e:  # reported to the test outside
        results["error"] = "%s: %s" % (type(e).__name__, e)
    finally:
        d.stop()
        if d.state and os.path.exists(os.path.join(d.state, "compositor.log")):
            shutil.copy(os.path.join(d.state, "compositor.log"), shots)
    with open(out, "w") as f:
        json.dump(results, f)


class GnomeTrayStartsTest(unittest.TestCase):
    def test_the_item_registers_and_the_icon_shows_at_every_start_in_either_order(self):
        for package in ("gnome-shell", "gnome-shell-extension-appindicator", "xwayland"):
            if not desktops.package_version(package):
                self.skipTest("%s is not installed (make desktops installs it)" % package)
        if os.geteuid() != 0 or not shutil.which("unshare"):
            self.skipTest("the desk needs root and unshare")
        desk.program_path()
        # The namespace mounts a /tmp of its own over the host's.
        for path in (os.path.abspath(__file__), desk.build_dir(), desk.program_path()):
            if os.path.realpath(path).startswith("/tmp/"):
                self.skipTest("%s lies under /tmp, which the desk's namespace replaces" % path)
        # Outside /tmp: the namespace has a /tmp of its own.
        shots = tempfile.mkdtemp(prefix="gnome-tray.", dir=desk.build_dir())
        out = os.path.join(shots, "result.json")
        r = subprocess.run(["unshare", "--mount", "--net", "--fork", "sh", "-c",
                            "mount -t tmpfs tmpfs /tmp && exec \"$0\" \"$1\" --inside \"$2\"",
                            sys.executable, os.path.abspath(__file__), out], capture_output=True, text=True,
                           timeout=280)
        self.assertTrue(os.path.exists(out), "no result: %s" % r.stderr[-2000:])
        with open(out) as f:
            results = json.load(f)
        self.assertNotIn("error", results, "%s\nshots and the shell's log in %s" % (results.get("error"), shots))
        for order in ORDERS:
            with self.subTest(order=order):
                missed = [(i, s["text"]) for i, s in enumerate(results[order]) if not s["ok"]]
                self.assertEqual(missed, [], "%s: missed starts; shots and the shell's log in %s" % (order, shots))
                self.assertEqual(len(results[order]), STARTS)
        shutil.rmtree(shots, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--inside"]:
        inside(sys.argv[2])
        sys.exit(0)
    unittest.main()
