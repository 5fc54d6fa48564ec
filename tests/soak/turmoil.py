#!/usr/bin/env python3
"""make turmoil: the soak's busy user over 50 notes on the two-screen desk
while the desktop around the program is in turmoil. At moments and in an
order drawn from the seed, a driver restarts the panel, kills and restarts
the window manager and the compositor, turns a screen off and on, changes a
resolution and the primary, restarts the tray, starts and stops Orca,
switches workspaces and makes a second start with --new-note.

After each event and at the end: the program alive and answering (a plain
second start answered), every note's text exact (read over AT-SPI), every
reminder back at its time (none lost, none early, none twice), every window
wholly on a screen, the launcher beside its panel; memory each minute, its
growth over the second half under 1 %.

    PYTHONPATH=tests/e2e tests/soak/turmoil.py [--minutes 30] [--notes 50] [--seed N] [--kind dual|xfce]

The seed prints first; the same seed gives the same events at the same
moments and the same choices of the user. Exit status 0 when all held."""

import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time
from collections import Counter

import soak
from screen_changes import inside, monitors
from harness import desk
from harness import tray as t
from harness.desk import Desk
from harness.desk_ready import wm_ready
from harness.notes import accessible_application, start_accessibility_bus
from harness.orca import ORCA, alone_prefix
from harness.screens import launcher_corner
from harness.constants import LAUNCHER_SIZE, NOTE_SIZE
from harness.xwire import XConn, XError

MODES = ["1280x800", "1024x768", "800x600"]
OUTPUTS = ["DUMMY0", "DUMMY1"]
EVENTS = ["panel", "window manager", "compositor", "screen off and on", "resolution", "primary", "tray", "orca",
          "workspace", "second start"]
SETTLE = 30  # seconds each check may wait for the desktop to come to rest
REMINDER_GRACE = 20  # seconds a reminder may come late on a loaded machine before it counts as lost
ALL_DESKTOPS = 0xFFFFFFFF


def schedule(seed, minutes, kinds=EVENTS, gap=(20, 50)):
    """The events of a run: (second, event, its parameters), all drawn from
    the seed beforehand, so that a seed replays its run. Each kind comes once
    in every round, in a random order."""
    rng = random.Random("turmoil %d" % seed)
    out, at, bag = [], 0.0, []
    while True:
        at += rng.uniform(*gap)
        if at > minutes * 60 - 45:
            return out
        if not bag:
            bag = list(kinds)
            rng.shuffle(bag)
        kind = bag.pop()
        out.append((round(at, 1), kind, {
            "down": round(rng.uniform(0.2, 3.0), 1),
            "mode": rng.choice(MODES),
            "output": rng.choice(OUTPUTS),
            "side": rng.choice(["--right-of", "--left-of"]),
            "desktop": rng.randint(1, 3),
            "dwell": round(rng.uniform(1.0, 6.0), 1),
        }))


class Watcher(threading.Thread):
    """Looks at every note hidden till its reminder four times a second, on
    an X connection of its own: when it was first seen shown again."""

    def __init__(self, display, shown):
        super().__init__(daemon=True)
        self.x = XConn(display)
        self.shown = shown
        self.lock = threading.Lock()
        self.watched = {}  # window -> when first seen shown, or None
        self.stop = False

    def watch(self, w):
        with self.lock:
            self.watched[w] = None

    def seen(self, w):
        with self.lock:
            return self.watched.get(w)

    def forget(self, w):
        with self.lock:
            self.watched.pop(w, None)

    def run(self):
        while not self.stop:
            with self.lock:
                todo = [w for w, at in self.watched.items() if at is None]
            for w in todo:
                try:
                    if self.shown(self.x, w):
                        with self.lock:
                            if self.watched.get(w, 0) is None:
                                self.watched[w] = time.time()
                except (XError, OSError):
                    pass
            time.sleep(0.25)


class Turmoil(soak.Soak):
    def __init__(self, d, args):
        super().__init__(d, args)
        self.events = schedule(args.seed, args.minutes, args.only.split(",") if args.only else EVENTS,
                               (args.gap / 2, args.gap * 1.25))
        self.failures = []
        self.event_log = []
        self.layout = {"modes": {"DUMMY0": "1280x800", "DUMMY1": "1024x768"}, "on": {"DUMMY1": True},
                       "side": "--right-of", "primary": "DUMMY0"}
        self.orca = None
        self.returned = []  # (window, due, seen back, seconds late)
        self.extra_notes = 0

    # -- the desk's state, as a user would see it

    def shown(self, x, w):
        """The program shows the window: viewable, or managed on a workspace
        other than the one shown."""
        if x.map_state(w) == 2:
            return True
        if w not in (x.cardinals(x.root, "_NET_CLIENT_LIST") or []):
            return False
        desktop = (x.cardinals(w, "_NET_WM_DESKTOP") or [None])[0]
        current = (x.cardinals(x.root, "_NET_CURRENT_DESKTOP") or [0])[0]
        return desktop is not None and desktop not in (current, ALL_DESKTOPS)

    def viewable(self, w):
        return self.d._safe(lambda x: x.map_state(w) == 2, False)

    def usable(self, w):
        return super().usable(w) and self.viewable(w)

    def primary(self):
        """The primary's (x, y, w, h): the screen xrandr marks so, else the first."""
        out = self.d.output(["xrandr", "--listactivemonitors"])
        found = re.findall(r"\d+: \+(\*?)\S+ (\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)", out)
        screens = [(int(x), int(y), int(w), int(h)) for star, w, h, x, y in found if star] or \
                  [(int(x), int(y), int(w), int(h)) for _, w, h, x, y in found]
        return screens[0] if screens else None

    def free_spot(self, size):
        """A place for a window of size on some screen, clear of the launcher
        and of the bottom 40 pixels (the panel)."""
        screens = monitors(self.d)
        lx, ly, lw, lh = self.geometry(self.launcher) or (0, 0, 0, 0)
        for _ in range(20):
            sx, sy, sw, sh = self.rng.choice(screens)
            x = self.rng.randint(sx, sx + max(0, sw - size[0]))
            y = self.rng.randint(sy, sy + max(0, sh - size[1] - 40))
            if x + size[0] <= lx or x >= lx + lw or y + size[1] <= ly or y >= ly + lh:
                return x, y
        return screens[0][0], screens[0][1]

    # -- the program

    def start(self):
        d = self.d
        d.set_key_repeat(False)
        # A session bus with the accessibility bus on it (the xfce desk's own
        # bus, else one of the soak's), on which assistive technology is on:
        # the notes' texts are read there, and Orca comes and goes on it.
        if d.bus:
            # The desk's bus starts the accessibility bus itself when asked for it.
            self.address = d.bus
            d.wait_for(lambda: d.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                      "/org/a11y/bus", "org.a11y.Bus.GetAddress"], check=False,
                                     env={"DBUS_SESSION_BUS_ADDRESS": self.address}).returncode == 0, 20,
                       what="the accessibility bus")
        else:
            self.busdir, self.address = start_accessibility_bus(d, "nimbet-turmoil.")
        d.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
               "variant:boolean:true"], env={"DBUS_SESSION_BUS_ADDRESS": self.address})
        os.environ["DISPLAY"] = d.display
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        self.env = {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": self.address}
        self.proc = d.start([desk.program_path()], env=self.env)
        self.launcher = d.wait_for(lambda: d.client_windows(self.proc.pid), 20, what="the launcher")[0]
        d.wait_for(lambda: self.geometry(self.launcher)[2:] == LAUNCHER_SIZE, 10, what="the launcher placed")
        time.sleep(1)
        self.own_clipboard_for_pastes()
        self.watcher = Watcher(d.display, self.shown)
        self.watcher.start()

    def create(self):
        w = super().create()
        spot = self.free_spot(NOTE_SIZE)
        self.d.run(["xdotool", "windowmove", str(w), str(spot[0]), str(spot[1])], check=False)
        return w

    def drag(self, w):
        x0, y0 = self.client(w, *soak.BODY_POINT)
        if not self.reach(w, (x0, y0)):
            return
        g = self.geometry(w)
        tx, ty = self.free_spot(g[2:])
        self.d.drag(x0, y0, x0 + tx - g[0], y0 + ty - g[1], steps=6)
        self.count("drag")

    def remind(self, w):
        before = len(self.hidden)
        super().remind(w)
        if len(self.hidden) > before:
            self.watcher.watch(w)

    def tray_menu(self):
        if not self.d.kind.status_notifier:
            return super().tray_menu()
        place = self.d.status_icon_place(self.proc.pid)
        if not place:
            self.count("tray-missing")
            return
        self.d.click(place[0] + place[2] // 2, place[1] + place[3] // 2, button=3)
        time.sleep(0.4)
        self.d.key("Escape")
        self.count("tray-dismiss")

    def check_reminders(self, final=False):
        for w, due in list(self.hidden.items()):
            seen = self.watcher.seen(w)
            if seen is not None:
                del self.hidden[w]
                self.watcher.forget(w)
                late = seen - due
                self.returned.append((w, due, seen, round(late, 2)))
                if late < -1.0:
                    self.fail("reminder", "note %d back %.1f s before its time %s" % (w, -late, clock(due)))
                elif late > REMINDER_GRACE:
                    self.fail("reminder", "note %d back %.1f s after its time %s" % (w, late, clock(due)))
                self.count("reminder-fired")
            elif time.time() > due + REMINDER_GRACE + (20 if final else 0):
                del self.hidden[w]
                self.watcher.forget(w)
                self.not_back.append({"window": w, "due": clock(due), "seen": self.looked_at(w)})
                self.fail("reminder", "note %d not back %d s after its time %s" % (w, REMINDER_GRACE, clock(due)))

    def looked_at(self, w):
        """What the desk and the program say of a note that is not back: the
        X server's map state, its WM_STATE, whether the window manager lists
        it, and how many notes the program itself calls visible."""
        def x_side(x):
            return {"map_state": x.map_state(w), "wm_state": (x.cardinals(w, "WM_STATE") or [None])[0],
                    "managed": w in (x.cardinals(x.root, "_NET_CLIENT_LIST") or [])}
        seen = self.d._safe(x_side, {}) or {}
        try:
            seen["visible_note_frames"] = self.visible_frames()
            seen["notes_viewable"] = sum(1 for n in self.notes if self.viewable(n))
        except Exception as e:  # a diagnosis only
            seen["frames"] = str(e)[:80]
        return seen

    def visible_frames(self):
        app = self.app()
        visible = self.Atspi.StateType.VISIBLE
        return sum(1 for i in range(app.get_child_count()) if (lambda f: f and f.get_name().startswith("Note")
                   and f.get_state_set().contains(visible))(app.get_child_at_index(i)))

    def app(self):
        return accessible_application(self.Atspi, self.proc.pid)

    # -- what must hold after each event

    def fail(self, what, detail):
        self.failures.append({"at": self.now_tag, "what": what, "detail": detail})
        print("FAILED (%s) %s: %s" % (self.now_tag, what, detail), flush=True)

    def answering(self):
        """A plain second start: the running program answers it ("Restore")."""
        try:
            r = subprocess.run([desk.program_path()], env=self.d._env(self.env), capture_output=True, text=True,
                               timeout=30)
        except subprocess.TimeoutExpired:
            return "a second start not answered within 30 s"
        return None if r.returncode == 0 else "a second start ended with %d: %s" % (r.returncode, r.stderr[-200:])

    def texts(self):
        """The text of every note the accessibility bus shows, as a count of texts."""
        app = self.app()
        if app is None:
            return None
        got = Counter()
        for i in range(app.get_child_count()):
            frame = app.get_child_at_index(i)
            if not frame or not frame.get_name().startswith("Note"):
                continue
            for o in walk(frame):
                if o.get_name() == "Note" and o.get_role() == self.Atspi.Role.TEXT:
                    got[self.Atspi.Text.get_text(o, 0, -1)] += 1
                    break
        return got

    def windows_in_place(self):
        screens = monitors(self.d)
        off = []
        for w in [self.launcher] + self.notes:
            if w in self.hidden or not self.d._safe(lambda x: self.shown(x, w), False):
                continue
            g = self.geometry(w)
            if not g or not any(inside(g, s) for s in screens):
                off.append((w, g))
        return off, screens

    def launcher_placed(self):
        primary = self.primary()
        g = self.geometry(self.launcher)
        expected = launcher_corner(self.d, primary) if primary else None
        return (g is not None and expected is not None and tuple(g[:2]) == expected), g, expected, primary

    def lost(self):
        """Notes not shown that no reminder hides (one not back at its reminder is counted there once)."""
        gone = {n["window"] for n in self.not_back}
        return [w for w in self.notes if w not in self.hidden and w not in gone
                and not self.d._safe(lambda x: self.shown(x, w), False)]

    def verify(self, tag):
        self.now_tag = tag
        if self.proc.poll() is not None:
            self.fail("alive", "the program ended (%s):\n%s" % (self.proc.returncode, Desk.log(self.proc)))
            raise AssertionError("the program ended")
        began = time.monotonic()

        def settled():
            return not self.windows_in_place()[0] and self.launcher_placed()[0] and not self.lost()
        try:
            self.d.wait_for(settled, SETTLE, interval=0.5, what="the desk at rest")
        except TimeoutError:
            off, screens = self.windows_in_place()
            if off:
                self.fail("on a screen", "windows not wholly on a screen %s: %s" % (screens, off))
            ok, g, expected, primary = self.launcher_placed()
            if not ok:
                self.fail("launcher", "at %s, not at %s beside the panel of the primary %s" % (g, expected, primary))
            if self.lost():
                self.fail("lost", "notes not shown that no reminder hides: %s" % self.lost())
        settle = time.monotonic() - began
        said = self.answering()
        if said:
            self.fail("answering", said)
        expected = Counter(self.text[w] for w in self.notes)
        try:
            got = self.d.wait_for(self.texts, 20, what="the program on the accessibility bus")
        except TimeoutError:
            got = None
        if got is None:
            self.fail("texts", "the program is not on the accessibility bus")
        elif got != expected:
            self.fail("texts", "texts differ: missing %s, not typed %s" % (
                [t_[:40] for t_ in (expected - got)], [t_[:40] for t_ in (got - expected)]))
        self.check_reminders()
        return round(settle, 2)

    # -- the events

    def pid_of(self, name):
        try:
            with open(os.path.join(self.d.state, name + ".pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def respawn(self, name, cmd):
        """A daemon of the desk started again, as testdesk.sh starts it, under
        its name, so that the desk's stop ends it."""
        log = open(os.path.join(self.d.state, name + ".log"), "a")
        p = subprocess.Popen(cmd, env=self.d._env({}), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                             start_new_session=True)
        with open(os.path.join(self.d.state, name + ".pid"), "w") as f:
            f.write(str(p.pid))
        self.respawned.append(p)
        return p

    def kill_daemon(self, name, sig=signal.SIGKILL):
        pid = self.pid_of(name)
        if pid:
            try:
                os.killpg(pid, sig)
            except ProcessLookupError:
                pass

    def ev_panel(self, p):
        # Stopped and started as testdesk.sh does, but waited for on the
        # screens as they now stand, with the notes on them.
        name = "panel" if self.d.kind.name == "xfce" else "tint2"
        self.kill_daemon(name, signal.SIGTERM)
        self.d.wait_for(lambda: not self.d.kind.panel_up(self.d.x) and
                        self.d.x.selection_owner("_NET_SYSTEM_TRAY_S0") == 0, 15, what="the panel gone")
        time.sleep(p["down"])  # a while without a panel
        if name == "panel":
            self.respawn(name, ["xfce4-panel"])
        else:
            self.respawn(name, ["tint2", "-c", os.path.join(self.d.state, "config", "tint2", "tint2rc")])
        self.d.wait_for(lambda: self.d.kind.panel_up(self.d.x) and
                        self.d.x.selection_owner("_NET_SYSTEM_TRAY_S0") != 0, 30, what="the panel back")
        self.wait_icon()

    def wait_icon(self):
        if self.d.kind.status_notifier:
            self.d.wait_for(lambda: self.d.status_icon_place(self.proc.pid), 30, what="the status icon back")
        else:
            t.wait_docked(self.d, self.proc.pid, "the icon docked again", 30)

    def ev_window_manager(self, p):
        wm = "xfwm4" if self.d.kind.name == "xfce" else "openbox"
        self.kill_daemon(wm)
        self.d.wait_for(lambda: not self.d._safe(wm_ready, False), 10, what="%s gone" % wm)
        time.sleep(p["down"])  # a while without a window manager
        if wm == "openbox":
            self.respawn(wm, ["openbox", "--sm-disable", "--config-file",
                              os.path.join(self.d.state, "config", "openbox", "rc.xml")])
        else:
            self.respawn(wm, ["xfwm4", "--compositor=on"])
        self.d.wait_for(lambda: self.d._safe(wm_ready, False), 30, what="%s back" % wm)

    def ev_compositor(self, p):
        if self.d.kind.name == "xfce":
            self.d.run(["xfconf-query", "-c", "xfwm4", "-p", "/general/use_compositing", "-s", "false"],
                       env={"DBUS_SESSION_BUS_ADDRESS": self.d.bus})
            self.d.wait_for(lambda: self.d.x.selection_owner("_NET_WM_CM_S0") == 0, 15, what="compositing off")
            time.sleep(p["down"])  # a while without a compositor
            self.d.run(["xfconf-query", "-c", "xfwm4", "-p", "/general/use_compositing", "-s", "true"],
                       env={"DBUS_SESSION_BUS_ADDRESS": self.d.bus})
        else:
            self.kill_daemon("picom")
            self.d.wait_for(lambda: self.d.x.selection_owner("_NET_WM_CM_S0") == 0, 15, what="the compositor gone")
            time.sleep(p["down"])  # a while without a compositor
            self.respawn("picom", ["picom", "--backend", "xrender", "--config", "/dev/null"])
        self.d.wait_for(lambda: self.d.x.selection_owner("_NET_WM_CM_S0") != 0, 30, what="the compositor back")

    def xrandr(self):
        """The layout as it now stands, set in one go."""
        lay = self.layout
        args = ["xrandr", "--output", "DUMMY0", "--mode", lay["modes"]["DUMMY0"], "--pos", "0x0"]
        if lay["on"]["DUMMY1"]:
            args += ["--output", "DUMMY1", "--mode", lay["modes"]["DUMMY1"], lay["side"], "DUMMY0"]
        else:
            args += ["--output", "DUMMY1", "--off"]
        args += ["--output", lay["primary"], "--primary"]
        self.d.run(args, check=False)

    def ev_screen_off_and_on(self, p):
        # The second screen goes and comes back; the primary moves off it first.
        self.layout["on"]["DUMMY1"] = False
        self.layout["primary"] = "DUMMY0"
        self.xrandr()
        time.sleep(p["dwell"])  # a while on one screen
        self.layout["on"]["DUMMY1"] = True
        self.layout["side"] = p["side"]
        self.xrandr()

    def ev_resolution(self, p):
        self.layout["modes"][p["output"]] = p["mode"]
        self.xrandr()

    def ev_primary(self, p):
        if not self.layout["on"]["DUMMY1"]:
            self.layout["on"]["DUMMY1"] = True
        self.layout["primary"] = "DUMMY1" if self.layout["primary"] == "DUMMY0" else "DUMMY0"
        self.xrandr()

    def ev_tray(self, p):
        if self.d.kind.name == "xfce":
            self.d.run(["xfce4-panel", "--restart"], env={"DBUS_SESSION_BUS_ADDRESS": self.d.bus}, check=False)
            time.sleep(1)  # the panel's own restart takes it away first
            self.d.wait_for(lambda: self.d.kind.panel_up(self.d.x), 30, what="the panel back")
        else:
            # tint2 builds its panels and tray anew on SIGUSR1.
            self.kill_daemon("tint2", signal.SIGUSR1)
            time.sleep(1)  # tint2 lets go of the tray first
        self.wait_icon()

    def ev_orca(self, p):
        if self.orca is None:
            home = os.path.join(self.d.state, "orca-home")
            os.makedirs(home, exist_ok=True)
            self.orca = self.d.start(list(alone_prefix()) + [ORCA],
                                     env={"DBUS_SESSION_BUS_ADDRESS": self.address, "HOME": home,
                                          "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                                          "XDG_DATA_HOME": os.path.join(home, ".local", "share")}, name="orca")
            time.sleep(3)  # Orca reads the desktop's applications as it comes up
            if self.orca.poll() is not None:
                self.fail("orca", "Orca did not stay up: %s" % Desk.log(self.orca)[-300:])
                self.orca = None
        else:
            self.d.kill(self.orca)
            self.orca = None

    def ev_workspace(self, p):
        self.d.run(["xdotool", "set_desktop", str(p["desktop"])], check=False)
        time.sleep(p["dwell"])  # the user works on another workspace a while
        self.d.run(["xdotool", "set_desktop", "0"], check=False)
        time.sleep(0.5)  # the window manager maps the first workspace's windows again
        # A note a reminder brought to that workspace is taken back, as the user would.
        for w in self.notes:
            desktop = self.d._safe(lambda x: (x.cardinals(w, "_NET_WM_DESKTOP") or [0])[0], 0)
            if w not in self.hidden and desktop not in (0, ALL_DESKTOPS):
                self.d.run(["xdotool", "set_desktop_for_window", str(w), "0"], check=False)
                self.count("note taken back from workspace %d" % desktop)

    def ev_second_start(self, p):
        known = set(self.d.client_windows(self.proc.pid)) | set(self.notes) | {self.launcher}
        try:
            r = subprocess.run([desk.program_path(), "--new-note"], env=self.d._env(self.env), capture_output=True,
                               text=True, timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("second start", "--new-note not answered within 30 s")
            return
        if r.returncode != 0:
            self.fail("second start", "--new-note ended with %d: %s" % (r.returncode, r.stderr[-200:]))
            return
        try:
            w = self.d.wait_for(lambda: [w for w in self.d.client_windows(self.proc.pid) if w not in known], 15,
                                what="the note of --new-note")[0]
        except TimeoutError:
            self.fail("second start", "no note came of --new-note")
            return
        self.notes.append(w)
        self.text[w] = "Set Note Here\n"
        self.extra_notes += 1

    # -- the run

    def run(self):
        self.respawned = []
        self.now_tag = "start"
        print("seed %d" % self.args.seed, flush=True)
        print("events: %s" % json.dumps([(at, kind) for at, kind, _ in self.events]), flush=True)
        self.start()
        for _ in range(self.args.notes):
            self.create()
        for w in self.notes:
            self.set_text(w)
        for w in self.notes:
            self.front(w)
            self.paste(w, replace=False)
            self.warm_up(w)
        self.tray_menu()
        self.verify("before the first event")
        t0 = time.monotonic()
        self.samples.append(self.sample(0))
        actions = [(self.click, 20), (self.drag, 12), (self.type_more, 14), (self.paste, 4), (self.roll, 8),
                   (self.keep_above, 6), (self.remind, 3)]
        weights = [a[1] for a in actions]
        events = list(self.events)
        next_sample = 60
        while time.monotonic() - t0 < self.args.minutes * 60:
            if self.proc.poll() is not None:
                self.now_tag = "between events"
                self.fail("alive", "the program ended (%s):\n%s" % (self.proc.returncode, Desk.log(self.proc)))
                raise AssertionError("the program ended")
            self.check_reminders()
            if events and time.monotonic() - t0 >= events[0][0]:
                at, kind, params = events.pop(0)
                tag = "%s at %d s" % (kind, at)
                self.now_tag = tag
                began = time.monotonic()
                try:
                    getattr(self, "ev_" + kind.replace(" ", "_"))(params)
                except TimeoutError as e:
                    self.fail(kind, "the desk did not come back: %s" % e)
                took = time.monotonic() - began
                settle = self.verify(tag)
                self.event_log.append({"at": at, "event": kind, "took_s": round(took, 1), "settled_s": settle})
                print("%6.0f s  %s  %-18s took %5.1f s, at rest after %5.1f s" % (
                    at, time.strftime("%H:%M:%S", time.gmtime()), kind, took, settle), flush=True)
            elif self.rng.random() < 0.04:
                self.tray_menu()
            else:
                usable = [w for w in self.notes if self.usable(w)]
                action = self.rng.choices([a[0] for a in actions], weights)[0]
                if action == self.roll:
                    usable = [w for w in self.notes if w not in self.hidden and self.viewable(w)]
                if usable:
                    action(self.rng.choice(usable))
            if time.monotonic() - t0 >= next_sample:
                self.samples.append(self.sample(round((time.monotonic() - t0) / 60, 2)))
                s = self.samples[-1]
                print("minute %d: VmRSS %d KiB, heap %d KiB, CPU %.1f %%" % (
                    next_sample // 60, s["rss_kib"], s["memory_kib"]["RssAnon"], s["cpu_pct"]), flush=True)
                next_sample += 60
        if self.orca is not None:
            self.d.kill(self.orca)
            self.orca = None
        deadline = time.time() + REMINDER_GRACE + 30
        while self.hidden and time.time() < deadline:
            self.check_reminders(final=True)
            time.sleep(0.5)
        self.check_reminders(final=True)
        self.verify("the end")
        self.result = {"notes": len(self.notes), "made by --new-note": self.extra_notes,
                       "failures": self.failures, "events": self.event_log, "counts": self.counts,
                       "reminders_back": len(self.returned),
                       "reminder_late_s_max": max([r[3] for r in self.returned], default=None),
                       "not_back_at_reminder": self.not_back, "samples": self.samples,
                       "alive": self.proc.poll() is None}

    def sample(self, minute):
        rss, cpu = soak.sample(self.proc.pid)
        last = self.samples[-1] if self.samples else None
        return {"minute": minute, "rss_kib": rss, "cpu_s": cpu,
                "cpu_pct": round(100 * (cpu - last["cpu_s"]) / (60 * (minute - last["minute"])), 2) if last else None,
                "chars_held": self.chars_held(), "memory_kib": soak.memory(self.proc.pid)}


def walk(obj):
    yield obj
    for i in range(obj.get_child_count()):
        c = obj.get_child_at_index(i)
        if c is not None:
            yield from walk(c)


def clock(t_):
    return time.strftime("%H:%M:%S", time.localtime(t_))


def growth(samples, minutes):
    """VmRSS's growth over the second half of the run, in per cent: from the
    sample at its middle to the last."""
    half = [s for s in samples if s["minute"] >= minutes / 2]
    if len(half) < 2:
        return None
    return round((half[-1]["rss_kib"] - half[0]["rss_kib"]) / half[0]["rss_kib"] * 100, 2)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--notes", type=int, default=50)
    ap.add_argument("--seed", type=int, default=None, help="replays a run; drawn at random when not given")
    ap.add_argument("--kind", default="dual", help="dual (openbox, picom, tint2) or xfce, on two screens")
    ap.add_argument("--only", help="some of the events, by name, comma-separated: %s" % ", ".join(EVENTS))
    ap.add_argument("--gap", type=float, default=40, help="seconds between events, about")
    ap.add_argument("--out")
    ap.add_argument("--shots", default="/tmp", help="where a screenshot of a missed copy goes")
    args = ap.parse_args()
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(3), "big")
    print("seed %d (replay: --seed %d)" % (args.seed, args.seed), flush=True)
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    kind, screens = (args.kind, 1) if args.kind == "dual" else (args.kind, 2)
    with Desk("bottom", kind=kind, screens=screens) as d:
        s = Turmoil(d, args)
        try:
            s.run()
        finally:
            if getattr(s, "watcher", None):
                s.watcher.stop = True
            if getattr(s, "orca", None):
                d.kill(s.orca)
            if getattr(s, "paster", None):
                d.kill(s.paster)
            if getattr(s, "proc", None) and s.proc.poll() is None:
                d.kill(s.proc)
            for p in getattr(s, "respawned", []):
                if p.poll() is None:
                    try:
                        os.killpg(p.pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
    result = s.result
    result["rss_growth_second_half_pct"] = growth(result["samples"], args.minutes)
    ok = (result["alive"] and not result["failures"] and result["rss_growth_second_half_pct"] is not None
          and result["rss_growth_second_half_pct"] < 1)
    result.update({"minutes": args.minutes, "seed": args.seed, "kind": args.kind, "ok": ok, "started": started,
                   "ended": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())})
    if args.out:
        with open(args.out, "w") as f:
            json.dump(result, f, indent=1)
    print(json.dumps({k: v for k, v in result.items() if k != "samples"}, indent=1))
    soak.print_samples(result["samples"])
    print("seed %d" % args.seed)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
