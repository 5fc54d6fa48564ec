"""A private, real X desktop for end-to-end tests.

A `Desk` is one Xvfb display with a window manager, a compositor and a panel
of one kind (desk_kinds.py: openbox with tint2 and picom, bare openbox, xfce),
started by testdesk.sh and always torn down again:

    with Desk(panel="bottom") as d:
        p = d.start([d.helper("e2e_colour_window"), "#77BAF0", "100", "100"])
        w = d.wait_for(lambda: d.client_windows(p.pid), what="colour window")[0]
        print(d.geometry(w), d.net_wm_state(w), d.pixel(120, 120))

Properties, selections and the window tree are read over python-xlib
(xwire.py); geometry comes from xwininfo, pixels from ImageMagick's import,
input from xdotool (desk_input.py), as a person's tools would see them.

What testdesk.sh waits for while a desk comes up is in desk_ready.py.
"""

import atexit
import glob
import os
import re
import shlex
import signal
import subprocess
import sys
import threading
import unittest

from . import desk_kinds
from .desk_input import DeskInput
from .constants import SCREEN
from .desk_ready import screen_pixel, wait_for, workarea
from .xwire import BROKEN, XConn, XError

# tests/e2e: on PYTHONPATH for every script run from it, and home of testdesk.sh.
E2E = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESTDESK = os.path.join(E2E, "testdesk.sh")
REPO = os.path.dirname(os.path.dirname(E2E))


# --------------------------------------------------------------------------
# The desk


def build_dir():
    """The build directory: $NIMBET_BUILD, else the newest build*/ of the tree."""
    if os.environ.get("NIMBET_BUILD"):
        return os.environ["NIMBET_BUILD"]
    dirs = [d for d in glob.glob(os.path.join(REPO, "build*")) if os.path.isdir(os.path.join(d, "tests"))]
    return max(dirs, key=os.path.getmtime) if dirs else os.path.join(REPO, "build")


def nimbet_bin():
    """The program under test: $NIMBET_BIN, else the build directory's nimbet-note."""
    return os.environ.get("NIMBET_BIN") or os.path.join(build_dir(), "nimbet-note")


def helper_path(name):
    """A helper built from tests/e2e/probes/NAME.cpp; skips the test when nothing is
    built, fails when a build was named but lacks it."""
    path = os.path.join(build_dir(), "tests", name)
    if not os.access(path, os.X_OK):
        if os.environ.get("NIMBET_BUILD"):
            raise AssertionError("helper not built: %s" % path)
        raise unittest.SkipTest("%s is not built; set NIMBET_BUILD" % name)
    return path


def program_path():
    """The program under test, as helper_path() finds a helper."""
    path = nimbet_bin()
    if not os.access(path, os.X_OK):
        if os.environ.get("NIMBET_BIN") or os.environ.get("NIMBET_BUILD"):
            raise AssertionError("program not built: %s" % path)
        raise unittest.SkipTest("nimbet-note is not built; set NIMBET_BIN")
    return path


class DeskError(RuntimeError):
    pass


class DeskTerminated(KeyboardInterrupt):
    """SIGTERM or SIGHUP while a desk runs: unwinds the test like Ctrl-C, so
    that every `with Desk()` tears its desktop down and the run ends."""

    def __init__(self, signum):
        super().__init__("signal %d" % signum)
        self.signum = signum


# SIGTERM, SIGHUP and SIGINT unwind a test while a desk runs, and wait while
# one is being torn down, so that teardown itself is never cut short.
_signals = {"live": 0, "stopping": 0, "pending": None, "saved": {}}


def _on_signal(signum, _frame):
    if _signals["stopping"]:
        _signals["pending"] = signum
        return
    raise DeskTerminated(signum)


def _watch_signals(begin):
    if threading.current_thread() is not threading.main_thread():
        return
    if begin:
        _signals["live"] += 1
        if _signals["live"] > 1:
            return
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            old = signal.getsignal(sig)
            if old in (signal.SIG_DFL, signal.default_int_handler):
                _signals["saved"][sig] = old
                signal.signal(sig, _on_signal)
    else:
        _signals["live"] = max(0, _signals["live"] - 1)
        if _signals["live"]:
            return
        for sig, old in _signals["saved"].items():
            signal.signal(sig, old)
        _signals["saved"] = {}


class Desk(DeskInput):
    """A private X desktop for one test; a context manager.

    kind: "openbox" (openbox, picom, tint2), "bare" (openbox and picom, no
    panel), "xfce" (xfwm4 composited, xfce4-panel with a status-notifier
    tray, on a session bus of the desk's own) or "i3" (i3 with its bar and
    picom); see desk_kinds.py.
    panel: "bottom" (30 px), "top" (30 px), "right" (40 px) or "none", as
    the kind offers them; None: the kind's first.
    compositor: False starts no compositor (opacity is then not drawn).
    screens: 2 runs the desk on two screens (Xorg's dummy driver, xrandr).
    keep: keep the state dir (logs) after stop; also $NIMBET_E2E_KEEP=1."""

    def __init__(self, panel=None, compositor=True, keep=None, kind="openbox", screens=1):
        self.kind = desk_kinds.kind(kind)
        panel = panel or self.kind.panels[0]
        if panel not in self.kind.panels:
            raise ValueError("the %s desk offers the panels %s, not %r"
                             % (kind, ", ".join(self.kind.panels), panel))
        self.panel = panel
        self.compositor = compositor
        self.screens = screens  # 2: on Xorg's dummy driver, screens that xrandr changes
        self.bus = None  # the desk's session bus address, on a kind that has one
        self.keep = keep if keep is not None else os.environ.get("NIMBET_E2E_KEEP") == "1"
        self.display = None
        self.state = None
        self.env = None
        self.screen = SCREEN
        self._procs = []
        self._x = None
        self._atexit = None
        self._signals_watched = False

    # -- life cycle

    def __enter__(self):
        self.begin()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def begin(self):
        if self.state:
            return self
        args = [TESTDESK, "start", "--kind", self.kind.name, "--panel", self.panel, "--owner", str(os.getpid())]
        if not self.compositor:
            args.append("--no-compositor")
        if self.screens != 1:
            args += ["--screens", str(self.screens)]
        r = subprocess.run(args, capture_output=True, text=True, timeout=180)
        if r.returncode != 0:
            raise DeskError("testdesk.sh start failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
        values = {}
        for line in r.stdout.splitlines():
            line = line.strip()
            if line.startswith("export "):
                line = line[len("export "):]
            if "=" in line:
                key, _, value = line.partition("=")
                values[key] = shlex.split(value)[0] if value else ""
        self.display = values["DISPLAY"]
        self.state = values["TESTDESK_STATE"]
        self.bus = values.get("DBUS_SESSION_BUS_ADDRESS")
        home = os.path.join(self.state, "home")
        env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "XAUTHORITY",
                  "DESKTOP_SESSION", "XDG_CURRENT_DESKTOP", "XDG_RUNTIME_DIR"):
            env.pop(k, None)
        env.update({
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_SESSION_TYPE": "x11",
            # The desk's own bus, where it has one (Qt's tray icon then
            # registers as a status-notifier item); else none: the icon docks
            # by XEmbed. Either way nothing reaches the developer's desktop.
            "DBUS_SESSION_BUS_ADDRESS": self.bus or "unix:path=" + os.path.join(self.state, "no-session-bus"),
        })
        env.update(self.kind.program_env)
        runtime = os.path.join(self.state, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        self.env = env
        if threading.current_thread() is threading.main_thread():
            _watch_signals(True)
            self._signals_watched = True
        self._atexit = self.stop
        atexit.register(self._atexit)
        return self

    def stop(self):
        """Kill every program started here, then the desktop. Idempotent.
        A SIGTERM or Ctrl-C arriving meanwhile is held until the desk is gone."""
        _signals["stopping"] += 1
        try:
            self._teardown()
        finally:
            _signals["stopping"] -= 1
            if self._signals_watched:
                self._signals_watched = False
                _watch_signals(False)
        if _signals["pending"] and not _signals["stopping"]:
            signum, _signals["pending"] = _signals["pending"], None
            raise DeskTerminated(signum)

    def _teardown(self):
        for p in reversed(self._procs):
            self.kill(p)
        self._procs = []
        if self._x:
            self._x.close()
            self._x = None
        if self.state:
            state, self.state = self.state, None
            args = [TESTDESK, "stop", state] + (["--keep"] if self.keep else [])
            subprocess.run(args, capture_output=True, timeout=60)
            if self.keep:
                sys.stderr.write("desk state kept in %s\n" % state)
        if self._atexit:
            atexit.unregister(self._atexit)
            self._atexit = None

    def _require(self):
        if not self.state:
            raise DeskError("the desk is not running")

    @property
    def x(self):
        """The desk's XConn (opened on first use)."""
        self._require()
        if self._x is None:
            self._x = XConn(self.display)
        return self._x

    def _xcall(self, fn, *args):
        """Run fn(XConn, ...) once more on a fresh connection if the old one broke."""
        try:
            return fn(self.x, *args)
        except BROKEN:
            if self._x:
                self._x.close()
            self._x = None
            return fn(self.x, *args)

    # -- panel

    def _testdesk(self, *args):
        self._require()
        r = subprocess.run([TESTDESK, *args, self.state], capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise DeskError("testdesk.sh %s failed:\n%s%s" % (args[0], r.stdout, r.stderr))

    def stop_panel(self):
        """End tint2 (task list and tray gone, the work area is the whole screen again)."""
        self._testdesk("stop-panel")

    def start_panel(self):
        """Start tint2 again and wait until its strut and tray are in place."""
        self._testdesk("start-panel")

    def restart_panel(self):
        self._testdesk("restart-panel")

    # -- processes

    def run(self, cmd, check=True, timeout=30, input=None, env=None):
        """Run a command on this display; CompletedProcess with text output.
        cmd: a list, or a string for the shell."""
        self._require()
        return subprocess.run(cmd, shell=isinstance(cmd, str), env=self._env(env), input=input,
                              capture_output=True, text=True, timeout=timeout, check=check)

    def output(self, cmd, **kw):
        return self.run(cmd, **kw).stdout.strip()

    def _env(self, extra):
        env = dict(self.env)
        if extra:
            for k, v in extra.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = v
        return env

    def start(self, cmd, env=None, name=None):
        """Start a program on this display in its own process group; it is
        killed at teardown. Its output goes to proc.log (a file in the state
        dir); read it with log(proc). env entries set to None are removed."""
        self._require()
        name = name or os.path.basename(cmd[0])
        log_path = os.path.join(self.state, "%s.%d.log" % (name, len(self._procs)))
        with open(log_path, "wb") as log:
            p = subprocess.Popen(cmd, env=self._env(env), stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        p.log = log_path
        self._procs.append(p)
        return p

    @staticmethod
    def log(proc):
        try:
            with open(proc.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def kill(self, proc, timeout=3.0, sig=signal.SIGTERM):
        """Signal the process group, wait, then SIGKILL it; the exit code."""
        if proc.poll() is not None:  # reaped: its pid may be someone else's now
            if proc in self._procs:
                self._procs.remove(proc)
            return proc.returncode
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            return proc.wait(timeout)
        finally:
            if proc in self._procs:
                self._procs.remove(proc)

    def helper(self, name):
        """Path of a test helper program built from tests/e2e/NAME.cpp."""
        return os.path.join(build_dir(), "tests", name)

    def wait_for(self, predicate, timeout=10.0, interval=0.05, what=None):
        """wait_for() on this desk; a timeout also tells how the desk fares."""
        try:
            return wait_for(predicate, timeout, interval, what)
        except TimeoutError as e:
            raise TimeoutError("%s; desk: %s" % (e, self.health())) from None

    def health(self):
        """Which of the desk's daemons still run, and whether its socket is
        there: {"xvfb": True, ..., "socket": True}; for messages."""
        report = {}
        if not self.state:
            return report
        for name in ("xvfb",) + self.kind.daemons + ("watchdog",):
            try:
                with open(os.path.join(self.state, name + ".pid")) as f:
                    pid = int(f.read().strip())
                with open("/proc/%d/stat" % pid) as f:
                    report[name] = f.read().rsplit(") ", 1)[1][0] not in "ZX"
            except (OSError, ValueError, IndexError):
                report[name] = False
        report["socket"] = os.path.exists("/tmp/.X11-unix/X" + self.display.lstrip(":"))
        return report

    # -- windows

    def client_list(self):
        """Managed top-level windows (_NET_CLIENT_LIST), oldest first."""
        return self._xcall(lambda x: x.cardinals(x.root, "_NET_CLIENT_LIST") or [])

    def windows(self, pid):
        """Mapped windows of a process: `xdotool search --onlyvisible --pid`,
        else the managed windows whose _NET_WM_PID is pid. Note the first
        also finds mapped tray icon windows of the process."""
        r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        found = list(dict.fromkeys(int(w) for w in r.stdout.split() if w.isdigit()))
        return found or self.client_windows(pid)

    def client_windows(self, pid):
        """Managed, mapped top-level windows whose _NET_WM_PID is pid."""
        def read(x):
            out = []
            for w in x.cardinals(x.root, "_NET_CLIENT_LIST") or []:
                try:
                    if (x.cardinals(w, "_NET_WM_PID") or [None])[0] == pid and x.map_state(w) == 2:
                        out.append(w)
                except XError:
                    pass
            return out
        return self._xcall(read)

    def _safe(self, fn, default=None):
        try:
            return self._xcall(fn)
        except XError:
            return default

    def exists(self, w):
        return self._safe(lambda x: x.geometry(w) is not None, False)

    def mapped(self, w):
        """True when the window is viewable (mapped, and its ancestors too)."""
        return self._safe(lambda x: x.map_state(w) == 2, False)

    def geometry(self, w):
        """(x, y, width, height) on the screen as xwininfo reports it
        (absolute upper-left, width, height), or None when there is no such window."""
        r = self.run(["xwininfo", "-id", str(w)], check=False)
        if r.returncode != 0:
            return None
        vals = {}
        for key, pat in (("x", r"Absolute upper-left X:\s*(-?\d+)"), ("y", r"Absolute upper-left Y:\s*(-?\d+)"),
                         ("w", r"Width:\s*(\d+)"), ("h", r"Height:\s*(\d+)")):
            m = re.search(pat, r.stdout)
            if not m:
                return None
            vals[key] = int(m.group(1))
        return vals["x"], vals["y"], vals["w"], vals["h"]

    def frame_geometry(self, w):
        """geometry() grown by the window manager's decorations (_NET_FRAME_EXTENTS)."""
        g = self.geometry(w)
        if g is None:
            return None
        ext = self._safe(lambda x: x.cardinals(w, "_NET_FRAME_EXTENTS")) or [0, 0, 0, 0]
        left, right, top, bottom = ext[:4]
        return g[0] - left, g[1] - top, g[2] + left + right, g[3] + top + bottom

    def top_level(self, w):
        """The window manager's frame around w (w's ancestor that is a child
        of the root), or w itself when not reparented; None when gone."""
        def top(x):
            w_ = w
            while True:
                parent = x.query_tree(w_)[0]
                if parent in (0, x.root):
                    return w_
                w_ = parent
        return self._safe(top)

    def outer_geometry(self, w):
        """geometry() of top_level(w): what the window takes of the screen,
        title bar and border included."""
        frame = self.top_level(w)
        return self.geometry(frame) if frame else None

    def net_wm_state(self, w):
        """_NET_WM_STATE atom names, e.g. ['_NET_WM_STATE_ABOVE']; [] when unset or gone."""
        return self._safe(lambda x: x.atoms(w, "_NET_WM_STATE"), [])

    def window_type(self, w):
        """_NET_WM_WINDOW_TYPE atom names; [] when unset."""
        return self._safe(lambda x: x.atoms(w, "_NET_WM_WINDOW_TYPE"), [])

    def opacity(self, w):
        """_NET_WM_WINDOW_OPACITY as an int (0xFFFFFFFF = opaque), or None when unset."""
        v = self._safe(lambda x: x.cardinals(w, "_NET_WM_WINDOW_OPACITY"))
        return v[0] if v else None

    def set_opacity(self, w, value):
        """Set _NET_WM_WINDOW_OPACITY (32-bit; alpha a/255 is a * 0x01010101)."""
        self._xcall(lambda x: x.change_property(w, "_NET_WM_WINDOW_OPACITY", "CARDINAL", 32, [value]))

    def wm_name(self, w):
        """WM_NAME, or None."""
        return self._safe(lambda x: x.text(w, "WM_NAME"))

    def net_wm_name(self, w):
        """_NET_WM_NAME (UTF-8), or None."""
        return self._safe(lambda x: x.text(w, "_NET_WM_NAME"))

    def wm_class(self, w):
        """(instance, class) from WM_CLASS, or None."""
        t = self._safe(lambda x: x.text(w, "WM_CLASS"))
        if t is None:
            return None
        parts = t.split("\0")
        return parts[0], parts[1] if len(parts) > 1 else ""

    def wm_pid(self, w):
        """_NET_WM_PID, or None."""
        v = self._safe(lambda x: x.cardinals(w, "_NET_WM_PID"))
        return v[0] if v else None

    def cardinals(self, w, name):
        """Any 32-bit property as a list of ints, or None."""
        return self._safe(lambda x: x.cardinals(w, name))

    def xprop(self, w, *names):
        """xprop's own text for the window (for messages when a test fails)."""
        return self.run(["xprop", "-id", str(w), *names], check=False).stdout

    def request_wm_state(self, w, action, atom1, atom2=None, source=2):
        """Ask the window manager to change _NET_WM_STATE, as a pager would.
        action: "remove", "add" or "toggle"."""
        code = {"remove": 0, "add": 1, "toggle": 2}[action]
        self._xcall(lambda x: x.client_message(w, "_NET_WM_STATE", [
            code, x.atom(atom1), x.atom(atom2) if atom2 else 0, source]))

    def set_key_repeat(self, on):
        self._xcall(lambda x: x.set_autorepeat(on))

    def active_window(self):
        v = self._safe(lambda x: x.cardinals(x.root, "_NET_ACTIVE_WINDOW"))
        return v[0] if v else None

    def stacking(self):
        """Managed windows bottom to top (_NET_CLIENT_LIST_STACKING)."""
        return self._safe(lambda x: x.cardinals(x.root, "_NET_CLIENT_LIST_STACKING"), []) or []

    # -- the panel as the user sees it

    def workarea(self):
        """(x, y, width, height) of _NET_WORKAREA for the first desktop."""
        return self._xcall(workarea)

    def expected_workarea(self):
        return self.kind.expected_workarea(self.panel, self.screen)

    def panel_window(self):
        """The panel's window (tint2's, xfce4-panel's), or None when no panel runs."""
        return self._xcall(self.kind.panel_window)

    def panel_geometry(self):
        w = self.panel_window()
        return self.geometry(w) if w else None

    def taskbar_windows(self):
        """The windows tint2 shows as tasks, by tint2's own rules: managed
        windows that are not skip-taskbar; not a dock, desktop, toolbar, menu
        or splash window; not transient for a window that has a task; on the
        current desktop or on all. Utility windows are listed."""
        if self.panel == "none" or self.panel_window() is None:
            return []

        def read(x):
            clients = x.cardinals(x.root, "_NET_CLIENT_LIST") or []
            current = (x.cardinals(x.root, "_NET_CURRENT_DESKTOP") or [0])[0]
            hidden_types = {"_NET_WM_WINDOW_TYPE_" + t for t in ("DOCK", "DESKTOP", "TOOLBAR", "MENU", "SPLASH")}
            listed, parent = [], {}
            for w in clients:
                try:
                    if "_NET_WM_STATE_SKIP_TASKBAR" in x.atoms(w, "_NET_WM_STATE"):
                        continue
                    if hidden_types & set(x.atoms(w, "_NET_WM_WINDOW_TYPE")):
                        continue
                    desk = x.cardinals(w, "_NET_WM_DESKTOP")
                    if desk and desk[0] not in (current, 0xFFFFFFFF):
                        continue
                    transient = x.cardinals(w, "WM_TRANSIENT_FOR")
                    if transient and transient[0] not in (0, w):
                        parent[w] = transient[0]
                    listed.append(w)
                except XError:
                    continue
            roots = {w for w in listed if w not in parent}

            def under_a_task(w):
                seen = set()
                while w in parent and w not in seen:
                    seen.add(w)
                    w = parent[w]
                    if w in roots:
                        return True
                return False
            return [w for w in listed if not under_a_task(w)]
        return self._xcall(read)

    def in_taskbar(self, w):
        """True when tint2 lists the window in its task list."""
        return w in self.taskbar_windows()

    def task_button(self, w):
        """Where tint2 draws the window's task button (the _NET_WM_ICON_GEOMETRY
        tint2 sets), or None when the window is not in the task list."""
        if not self.in_taskbar(w):
            return None
        v = self.cardinals(w, "_NET_WM_ICON_GEOMETRY")
        return tuple(v[:4]) if v and len(v) >= 4 else None

    def tray_owner(self):
        """The window owning _NET_SYSTEM_TRAY_S0 (tint2's systray), or None."""
        return self._xcall(lambda x: x.selection_owner("_NET_SYSTEM_TRAY_S0")) or None

    def tray_icons(self):
        """Icons docked in tint2's tray: list of dicts with keys window, pid,
        wm_class (instance, class), geometry (x, y, w, h) and mapped. The icons
        are the XEmbed clients (windows with _XEMBED_INFO) tint2 has reparented
        into its panel window."""
        panel = self.panel_window()
        if not panel or not self.tray_owner():
            return []

        def read(x):
            found, todo = [], [(panel, 0)]
            while todo:
                w, depth = todo.pop()
                try:
                    children = x.query_tree(w)[1]
                except XError:
                    continue
                for c in children:
                    try:
                        if x.get_property(c, "_XEMBED_INFO") is not None:
                            found.append(c)
                        elif depth < 3:
                            todo.append((c, depth + 1))
                    except XError:
                        continue
            return found
        icons = []
        for w in self._xcall(read):
            icons.append({"window": w, "pid": self.wm_pid(w), "wm_class": self.wm_class(w),
                          "geometry": self._safe(lambda x, w=w: x.geometry(w)), "mapped": self.mapped(w)})
        return icons

    def tray_icons_of(self, pid):
        return [i for i in self.tray_icons() if i["pid"] == pid]

    # -- the status-notifier tray (a desk with a bus of its own)

    def dbus(self, dest, path, method, *args, timeout=10):
        """dbus-send --print-reply on the desk's bus: the reply as text.
        args in dbus-send's notation, e.g. "string:org.kde.StatusNotifierWatcher"."""
        if not self.bus:
            raise DeskError("the %s desk has no session bus" % self.kind.name)
        return self.run(["dbus-send", "--session", "--print-reply", "--dest=" + dest, path, method, *args],
                        timeout=timeout).stdout

    def status_items(self):
        """The items registered with org.kde.StatusNotifierWatcher, as it
        names them ("SERVICE/PATH", e.g. ":1.10/StatusNotifierItem")."""
        reply = self.dbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                          "string:RegisteredStatusNotifierItems")
        return re.findall(r'string "([^"]*)"', reply)

    def bus_pid(self, name):
        """The pid of the process that owns a name on the desk's bus."""
        reply = self.dbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name)
        return int(re.search(r"uint32 (\d+)", reply).group(1))

    def status_items_of(self, pid):
        """The registered items of a process."""
        out = []
        for item in self.status_items():
            service = item.split("/", 1)[0]
            try:
                if self.bus_pid(service) == pid:
                    out.append(item)
            except (subprocess.CalledProcessError, AttributeError):
                continue  # its owner gone meanwhile
        return out

    def tray_area(self):
        """(x, y, w, h) of the panel's tray on the screen, or None."""
        return self._safe(self.kind.tray_area)

    def status_icon_place(self, pid, threshold=60):
        """Where the panel draws the status-notifier icon of pid: the box
        (x, y, w, h) of what its tray draws apart from its background, or
        None while nothing is drawn. An item carries no place of its own,
        so pid's item must be the tray's only one (checked)."""
        items = self.status_items()
        mine = self.status_items_of(pid)
        if not mine:
            return None
        if len(items) != 1:
            raise DeskError("the tray holds %d items (%s): the icon of %d is not told apart"
                            % (len(items), items, pid))
        area = self.tray_area()
        if not area or area[2] < 2:
            return None
        panel = self.panel_geometry()
        if not panel:
            return None
        # The panel's colour: the commonest of its strip, most of it bare.
        counts = {}
        for row in self.region(*panel):
            for p in row:
                counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        x0, y0, w, h = area
        pixels = self.region(*area)
        drawn = [(cx, cy) for cy, row in enumerate(pixels) for cx, p in enumerate(row)
                 if sum(abs(a - b) for a, b in zip(p, background)) > threshold]
        if not drawn:
            return None
        xs, ys = [p[0] for p in drawn], [p[1] for p in drawn]
        return x0 + min(xs), y0 + min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    # -- what is drawn

    def pixel(self, x, y):
        """(r, g, b) 0-255 of the screen at (x, y), read with import."""
        self._require()
        return screen_pixel(x, y, self.env)

    def region(self, x, y, w, h):
        """The screen's pixels in a rectangle: rows of (r, g, b)."""
        self._require()
        r = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                            "-depth", "8", "rgb:-"], env=self.env, capture_output=True, timeout=30)
        if r.returncode != 0 or len(r.stdout) < w * h * 3:
            raise RuntimeError("import failed: %s" % r.stderr.decode(errors="replace").strip())
        data = r.stdout
        return [[tuple(data[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)]
                for row in range(h)]

    def screenshot(self, path):
        """Save the whole screen as an image (format from the file name); the path."""
        self.run(["import", "-window", "root", path])
        return path

    @staticmethod
    def colour_near(actual, expected, tolerance=3):
        return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


# --------------------------------------------------------------------------
# One desk for a test class


class DeskTest(unittest.TestCase):
    """One desk for the whole class, of the kind, panel and compositor the
    class names (a desk takes seconds to start: one a class keeps the run
    short). Each process a test starts goes into self.started (a Popen, or
    an object with .proc and .close() where it holds files) and is ended
    after the test."""
    kind = "openbox"
    panel = None  # the kind's first
    compositor = False

    @classmethod
    def needs(cls):
        """Finds what the class tests; skips the class when it is not built."""

    @classmethod
    def setUpClass(cls):
        cls.needs()
        cls.d = Desk(cls.panel, compositor=cls.compositor, kind=cls.kind)
        cls.d.begin()

    @classmethod
    def tearDownClass(cls):
        cls.d.stop()

    def setUp(self):
        self.started = []

    def tearDown(self):
        for p in self.started:
            self.d.kill(getattr(p, "proc", p))
            if hasattr(p, "close"):
                p.close()
