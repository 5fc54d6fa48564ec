#!/usr/bin/env python3
"""One program per desktop on a real desk: a second start brings the hidden
launcher back as the tray menu's "Restore" does and ends with 0; a program
killed with SIGKILL blocks no later start; another display is another desktop.
Also what the desktop sees of the program: its class, name and icon sizes."""

import os
import signal
import unittest

from harness.desk import Desk


def program():
    path = os.environ.get("NIMBET_BIN") or os.path.join(os.environ.get("NIMBET_BUILD", "build"), "nimbet-note")
    if not os.access(path, os.X_OK):
        raise unittest.SkipTest("nimbet-note is not built; set NIMBET_BIN")
    return path


def icon_sizes(cardinals):
    """The (width, height) of each picture in a _NET_WM_ICON."""
    sizes, i = [], 0
    while cardinals and i + 2 <= len(cardinals):
        w, h = cardinals[i], cardinals[i + 1]
        sizes.append((w, h))
        i += 2 + w * h
    return sorted(sizes)


class SecondStartTest(unittest.TestCase):
    def setUp(self):
        self.d = Desk("bottom")
        self.d.begin()
        self.addCleanup(self.d.stop)

    def start(self, d=None):
        d = d or self.d
        return d.start([program()], name="nimbet")

    def shown(self, proc, d=None):
        d = d or self.d
        return d.wait_for(lambda: d.client_windows(proc.pid), 15, what="a launcher\n" + Desk.log(proc))[0]

    def docked(self, proc):
        return self.d.wait_for(lambda: [i for i in self.d.tray_icons_of(proc.pid) if i["mapped"]], 15,
                               what="the icon docked\n" + Desk.log(proc))

    def ends(self, proc, status=0):
        self.assertEqual(proc.wait(15), status, Desk.log(proc))
        self.assertEqual(Desk.log(proc), "")

    def test_second_start_hands_over(self):
        d = self.d
        first = self.start()
        launcher = self.shown(first)
        self.docked(first)
        place = d.wait_for(lambda: d.frame_geometry(launcher))

        self.assertEqual(d.wm_class(launcher), ("nimbet-note", "nimbet-note"))
        self.assertIn('"io.nimbet.nimbetnote"', d.xprop(launcher, "_KDE_NET_WM_DESKTOP_FILE"))
        self.assertEqual(d.net_wm_name(launcher), "Drovak Nimbet 07 \u2014 Nimbet Note ++")
        sizes = icon_sizes(d.cardinals(launcher, "_NET_WM_ICON"))
        for side in (16, 32, 48, 64, 128, 256):
            self.assertIn((side, side), sizes)

        # Minimized, the launcher hides; a second start brings it back in its place.
        d.run(["xdotool", "windowminimize", str(launcher)])
        d.wait_for(lambda: not d.mapped(launcher), what="the launcher hidden")
        self.ends(self.start())
        d.wait_for(lambda: d.mapped(launcher), what="the launcher back\n" + Desk.log(first))
        self.assertEqual(d.frame_geometry(launcher), place)
        self.assertNotIn("_NET_WM_STATE_HIDDEN", d.net_wm_state(launcher))
        d.wait_for(lambda: d.active_window() == launcher, what="the launcher in front")

        # Started again while shown: still one launcher and one icon.
        self.ends(self.start())
        self.assertEqual(d.client_windows(first.pid), [launcher])
        self.assertEqual(len(self.docked(first)), 1)
        self.assertIsNone(first.poll())

        # Killed outright, it leaves nothing that blocks the next start.
        d.kill(first, sig=signal.SIGKILL)
        d.wait_for(lambda: not d.exists(launcher), what="the killed launcher gone")
        after = self.start()
        self.shown(after)
        self.docked(after)
        self.assertIsNone(after.poll())

        # Another display is another desktop, with a program of its own.
        with Desk("none", compositor=False) as other:
            there = self.start(other)
            self.shown(there, other)
            self.assertIsNone(there.poll(), Desk.log(there))
            self.assertIsNone(after.poll())
            other.kill(there)


if __name__ == "__main__":
    unittest.main(verbosity=2)
