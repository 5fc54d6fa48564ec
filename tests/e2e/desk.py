"""Helpers for end-to-end tests on a private, real X desktop.

A `Desk` is one Xvfb display with openbox, a tint2 panel (task list and tray)
and the picom compositor, started by testdesk.sh and always torn down again:

    with Desk(panel="bottom") as d:
        p = d.start([d.helper("e2e_colour_window"), "#77BAF0", "100", "100"])
        w = d.wait_for(lambda: d.windows(p.pid), what="colour window")[0]
        print(d.geometry(w), d.net_wm_state(w), d.pixel(120, 120))

Properties, selections and the window tree are read over a small X11 client
of our own (plain sockets, standard library only), so that polling is cheap
and the selection owners (_NET_WM_CM_S0, _NET_SYSTEM_TRAY_S0), which no
command-line tool shows, can be read. Geometry comes from xwininfo, pixels
from ImageMagick's import, input from xdotool, as a person's tools would see
them.

Run as a script it offers what testdesk.sh needs:
    desk.py setroot '#808080' | wait wm|cm|panel P|drawn P|nopanel [TIMEOUT]
"""

import atexit
import glob
import os
import re
import shlex
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTDESK = os.path.join(HERE, "testdesk.sh")
REPO = os.path.dirname(os.path.dirname(HERE))

SCREEN = (1024, 768)
BACKGROUND = (0x80, 0x80, 0x80)
PANEL_THICKNESS = {"bottom": 30, "top": 30, "right": 40}


# --------------------------------------------------------------------------
# Polling


def wait_for(predicate, timeout=10.0, interval=0.05, what=None):
    """Call predicate until it returns something truthy and return that.

    Exceptions from the predicate count as "not yet" (a window may vanish
    between two reads); the last one is reported when time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as e:  # noqa: BLE001 - retried until the deadline
            last_error = e
        if time.monotonic() >= deadline:
            msg = "timed out after %.1fs waiting for %s" % (
                timeout, what or getattr(predicate, "__name__", "condition"))
            if last_error is not None:
                msg += " (last error: %r)" % (last_error,)
            raise TimeoutError(msg)
        time.sleep(interval)


# --------------------------------------------------------------------------
# A minimal X11 client: only the requests the tests need.


class XError(Exception):
    """An X protocol error reply (code 3 = BadWindow, 5 = BadAtom...)."""

    def __init__(self, code, major, value):
        super().__init__("X error %d for request %d (value 0x%x)" % (code, major, value))
        self.code = code
        self.major = major
        self.value = value


def _pad(n):
    return (4 - n % 4) % 4


class XConn:
    """One connection to an X display, speaking the core protocol directly."""

    ANY_PROPERTY_TYPE = 0
    XA_ATOM = 4
    XA_CARDINAL = 6
    XA_PIXMAP = 20
    XA_WINDOW = 33
    SUBSTRUCTURE_NOTIFY = 0x80000
    SUBSTRUCTURE_REDIRECT = 0x100000

    def __init__(self, display=None, timeout=5.0):
        display = display or os.environ.get("DISPLAY", "")
        m = re.fullmatch(r"(?:unix)?:(\d+)(?:\.(\d+))?", display)
        if not m:
            raise ValueError("not a local display: %r" % display)
        path = "/tmp/.X11-unix/X" + m.group(1)
        self.sock = None
        first_error = None
        for address in (path, "\0" + path):  # the file, then Linux's abstract name
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(timeout)
            try:
                sock.connect(address)
                self.sock = sock
                break
            except OSError as e:
                sock.close()
                first_error = first_error or e
        if self.sock is None:
            raise first_error
        self.seq = 0
        self._errors = {}
        self._atoms = {}
        self._names = {}
        self._next_id = 0
        try:
            self._setup()
        except BaseException:
            self.sock.close()
            raise

    # -- wire

    def _recv(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise ConnectionError("X server closed the connection")
            buf += chunk
        return bytes(buf)

    def _setup(self):
        self.sock.sendall(struct.pack("<BxHHHH2x", 0x6C, 11, 0, 0, 0))
        head = self._recv(8)
        status, reason_len, _major, _minor, extra = struct.unpack("<BBHHH", head)
        data = self._recv(extra * 4)
        if status != 1:
            raise ConnectionError("X server refused the connection: %s"
                                  % data[:reason_len].decode("latin-1", "replace"))
        (self.rid_base, self.rid_mask, vendor_len, num_formats) = (
            struct.unpack_from("<I", data, 4)[0], struct.unpack_from("<I", data, 8)[0],
            struct.unpack_from("<H", data, 16)[0], data[21])
        off = 32 + vendor_len + _pad(vendor_len) + 8 * num_formats
        self.root = struct.unpack_from("<I", data, off)[0]
        self.width, self.height = struct.unpack_from("<HH", data, off + 20)
        self.root_depth = data[off + 38]

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def _send(self, req):
        self.sock.sendall(req)
        self.seq = (self.seq + 1) & 0xFFFF
        return self.seq

    def _reply(self, seq):
        while True:
            pkt = self._recv(32)
            kind = pkt[0]
            if kind == 0:
                code, eseq, value, _minor, major = struct.unpack_from("<xBHIHB", pkt)
                err = XError(code, major, value)
                if eseq == seq:
                    raise err
                self._errors[eseq] = err
            elif kind == 1:
                extra = struct.unpack_from("<I", pkt, 4)[0]
                body = pkt + (self._recv(extra * 4) if extra else b"")
                if struct.unpack_from("<H", pkt, 2)[0] == seq:
                    return body
            elif kind & 0x7F == 35:  # a generic event carries more data
                extra = struct.unpack_from("<I", pkt, 4)[0]
                if extra:
                    self._recv(extra * 4)

    def _request(self, req):
        return self._reply(self._send(req))

    def sync(self):
        """Round trip; raises the first error of a request sent before it."""
        first = self.seq
        self._request(struct.pack("<BxH", 43, 1))  # GetInputFocus
        errors, self._errors = self._errors, {}
        for seq in sorted(errors, key=lambda s: (s - first) & 0xFFFF):
            raise errors[seq]

    def new_id(self):
        self._next_id += 1
        step = self.rid_mask & -self.rid_mask
        return self.rid_base | ((self._next_id * step) & self.rid_mask)

    # -- atoms

    def atom(self, name, only_if_exists=False):
        if name in self._atoms:
            return self._atoms[name]
        raw = name.encode()
        req = struct.pack("<BBHH2x", 16, 1 if only_if_exists else 0,
                          (8 + len(raw) + _pad(len(raw))) // 4, len(raw)) + raw + b"\0" * _pad(len(raw))
        value = struct.unpack_from("<I", self._request(req), 8)[0]
        if value:
            self._atoms[name] = value
            self._names[value] = name
        return value

    def atom_name(self, value):
        if value in self._names:
            return self._names[value]
        rep = self._request(struct.pack("<BxHI", 17, 2, value))
        n = struct.unpack_from("<H", rep, 8)[0]
        name = rep[32:32 + n].decode("latin-1")
        self._names[value] = name
        self._atoms[name] = value
        return name

    # -- properties

    def get_property(self, window, name, type_=ANY_PROPERTY_TYPE, max_longs=1 << 20):
        """(type name, format, raw bytes) of a property, or None when unset."""
        prop = self.atom(name, only_if_exists=True)
        if not prop:
            return None
        rep = self._request(struct.pack("<BBHIIIII", 20, 0, 6, window, prop, type_, 0, max_longs))
        fmt = rep[1]
        ptype, _after, count = struct.unpack_from("<III", rep, 8)
        if ptype == 0:
            return None
        return self.atom_name(ptype), fmt, rep[32:32 + count * (fmt // 8)]

    def cardinals(self, window, name):
        """A 32-bit property as a list of ints (CARDINAL, WINDOW, ATOM...), or None."""
        p = self.get_property(window, name)
        if p is None or p[1] != 32:
            return None
        return list(struct.unpack("<%dI" % (len(p[2]) // 4), p[2]))

    def atoms(self, window, name):
        """An ATOM[] property as a list of atom names ([] when unset)."""
        values = self.cardinals(window, name)
        return [self.atom_name(a) for a in values or [] if a]

    def text(self, window, name):
        """A STRING / UTF8_STRING property as text, or None when unset."""
        p = self.get_property(window, name)
        if p is None or p[1] != 8:
            return None
        encoding = "utf-8" if p[0] == "UTF8_STRING" else "latin-1"
        return p[2].decode(encoding, "replace")

    def change_property(self, window, name, type_name, fmt, values):
        data = struct.pack("<%d%s" % (len(values), {8: "B", 16: "H", 32: "I"}[fmt]), *values)
        req = struct.pack("<BBHIIIB3xI", 18, 0, 6 + (len(data) + _pad(len(data))) // 4, window,
                          self.atom(name), self.atom(type_name), fmt, len(values))
        self._send(req + data + b"\0" * _pad(len(data)))
        self.sync()

    def delete_property(self, window, name):
        self._send(struct.pack("<BxHII", 19, 3, window, self.atom(name)))
        self.sync()

    # -- windows

    def selection_owner(self, name):
        """The window owning a selection, 0 when none."""
        rep = self._request(struct.pack("<BxHI", 23, 2, self.atom(name)))
        return struct.unpack_from("<I", rep, 8)[0]

    def query_tree(self, window):
        """(parent, [children bottom to top])."""
        rep = self._request(struct.pack("<BxHI", 15, 2, window))
        parent = struct.unpack_from("<I", rep, 12)[0]
        n = struct.unpack_from("<H", rep, 16)[0]
        return parent, list(struct.unpack_from("<%dI" % n, rep, 32))

    def map_state(self, window):
        """0 unmapped, 1 unviewable (an ancestor is unmapped), 2 viewable."""
        rep = self._request(struct.pack("<BxHI", 3, 2, window))
        return rep[26]

    def override_redirect(self, window):
        return bool(self._request(struct.pack("<BxHI", 3, 2, window))[27])

    def geometry(self, window):
        """(root x, root y, width, height) of the window's inside."""
        rep = self._request(struct.pack("<BxHI", 14, 2, window))
        _x, _y, w, h = struct.unpack_from("<hhHH", rep, 12)
        rep = self._request(struct.pack("<BxHIIhh", 40, 4, window, self.root, 0, 0))
        rx, ry = struct.unpack_from("<hh", rep, 12)
        return rx, ry, w, h

    def client_message(self, window, type_name, data, destination=None,
                       mask=SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT):
        data = list(data) + [0] * (5 - len(data))
        event = struct.pack("<BBHII5I", 33, 32, 0, window, self.atom(type_name), *data)
        dest = self.root if destination is None else destination
        self._send(struct.pack("<BBHII", 25, 0, 11, dest, mask) + event)
        self.sync()

    def set_root_colour(self, rgb):
        """Give the root a solid background pixmap and publish it the way
        compositors look for it (_XROOTPMAP_ID / _XSETROOT_ID): picom paints
        that pixmap, not the root's background pixel."""
        r, g, b = rgb
        pixel = (r << 16) | (g << 8) | b
        self._send(struct.pack("<BBH", 112, 1, 1))  # SetCloseDownMode RetainPermanent
        pixmap, gc = self.new_id(), self.new_id()
        self._send(struct.pack("<BBHIIHH", 53, self.root_depth, 4, pixmap, self.root, 8, 8))
        self._send(struct.pack("<BxHIIII", 55, 5, gc, pixmap, 0x4, pixel))  # CreateGC foreground
        self._send(struct.pack("<BxHIIhhHH", 70, 5, pixmap, gc, 0, 0, 8, 8))
        self._send(struct.pack("<BxHI", 60, 2, gc))  # FreeGC
        self._send(struct.pack("<BxHIII", 2, 4, self.root, 0x1, pixmap))  # background pixmap
        self._send(struct.pack("<BBHIhhHH", 61, 0, 4, self.root, 0, 0, 0, 0))  # ClearArea
        self.sync()
        for prop in ("_XROOTPMAP_ID", "_XSETROOT_ID"):
            self.change_property(self.root, prop, "PIXMAP", 32, [pixmap])


# --------------------------------------------------------------------------
# Desktop readiness (used by testdesk.sh through the command line below)


def workarea(x):
    values = x.cardinals(x.root, "_NET_WORKAREA")
    return tuple(values[:4]) if values and len(values) >= 4 else None


def expected_workarea(panel, screen=SCREEN):
    w, h = screen
    t = PANEL_THICKNESS.get(panel, 0)
    return {"bottom": (0, 0, w, h - t), "top": (0, t, w, h - t),
            "right": (0, 0, w - t, h)}.get(panel, (0, 0, w, h))


def wm_ready(x):
    check = x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK")
    if not check:
        return False
    return x.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK") == check[:1]


def panel_window(x):
    """tint2's panel window (the client window, inside openbox's frame), or None."""
    for w in x.cardinals(x.root, "_NET_CLIENT_LIST") or []:
        try:
            cls = x.text(w, "WM_CLASS")
            if cls and cls.split("\0")[0] == "tint2" and x.map_state(w) == 2:
                return w
        except XError:
            continue
    return None


def panel_ready(x, panel):
    return (panel_window(x) is not None and x.selection_owner("_NET_SYSTEM_TRAY_S0") != 0
            and workarea(x) == expected_workarea(panel, (x.width, x.height)))


def no_panel(x):
    return (panel_window(x) is None and x.selection_owner("_NET_SYSTEM_TRAY_S0") == 0
            and workarea(x) == (0, 0, x.width, x.height))


def compositor_ready(x):
    return x.selection_owner("_NET_WM_CM_S0") != 0


def screen_pixel(x_, y_, env=None):
    """(r, g, b) 0-255 of the screen at (x, y), read with ImageMagick's import."""
    r = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x_, y_), "-depth", "8", "rgb:-"],
                       env=env, capture_output=True, timeout=30)
    if r.returncode != 0 or len(r.stdout) < 3:
        raise RuntimeError("import failed: %s" % r.stderr.decode(errors="replace").strip())
    return tuple(r.stdout[:3])


def desktop_drawn(x, panel):
    """The screen shows what it should: the grey desktop beside the work
    area's edge and, with a panel, tint2's strip painted in its place (the
    compositor paints the first frames a little after it starts)."""
    wx, wy, ww, wh = expected_workarea(panel, (x.width, x.height))
    if screen_pixel(wx + ww // 2, wy + wh // 2) != BACKGROUND:
        return False
    if panel not in PANEL_THICKNESS:
        return True
    t = PANEL_THICKNESS[panel]
    px, py = {"bottom": (x.width // 2, x.height - t // 2), "top": (x.width // 2, t // 2),
              "right": (x.width - t // 2, x.height // 2)}[panel]
    return screen_pixel(px, py) != BACKGROUND


def parse_colour(text):
    m = re.fullmatch(r"#?([0-9a-fA-F]{6})", text.strip())
    if not m:
        raise ValueError("not a #RRGGBB colour: %r" % text)
    v = int(m.group(1), 16)
    return (v >> 16) & 255, (v >> 8) & 255, v & 255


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


class Desk:
    """A private X desktop for one test; a context manager.

    panel: "bottom" (30 px), "top" (30 px), "right" (40 px) or "none".
    compositor: False starts no picom (opacity is then not drawn).
    keep: keep the state dir (logs) after stop; also $NIMBET_E2E_KEEP=1."""

    def __init__(self, panel="bottom", compositor=True, keep=None):
        if panel not in ("bottom", "top", "right", "none"):
            raise ValueError("panel must be bottom, top, right or none, not %r" % panel)
        self.panel = panel
        self.compositor = compositor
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
        args = [TESTDESK, "start", "--panel", self.panel, "--owner", str(os.getpid())]
        if not self.compositor:
            args.append("--no-compositor")
        r = subprocess.run(args, capture_output=True, text=True, timeout=90)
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
            # No session bus: Qt's tray icon docks by XEmbed and nothing
            # reaches the developer's own desktop.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.state, "no-session-bus"),
        })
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
        except (OSError, ConnectionError, struct.error):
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
        for name in ("xvfb", "openbox", "tint2", "picom", "watchdog"):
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
        return expected_workarea(self.panel, self.screen)

    def panel_window(self):
        """tint2's window, or None when no panel runs."""
        return self._xcall(panel_window)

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

    # -- what is drawn

    def pixel(self, x, y):
        """(r, g, b) 0-255 of the screen at (x, y), read with import."""
        self._require()
        return screen_pixel(x, y, self.env)

    def screenshot(self, path):
        """Save the whole screen as an image (format from the file name); the path."""
        self.run(["import", "-window", "root", path])
        return path

    @staticmethod
    def colour_near(actual, expected, tolerance=3):
        return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))

    # -- input, through xdotool as a person's mouse and keyboard

    def _xdo(self, *args):
        return self.run(["xdotool", *[str(a) for a in args]])

    def move(self, x, y):
        self._xdo("mousemove", x, y)

    def click(self, x, y, button=1, repeat=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "click", "--repeat", repeat, "--delay", 80, button)

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def press(self, x, y, button=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "mousedown", button)

    def release(self, x, y, button=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "mouseup", button)

    def drag(self, x0, y0, x1, y1, button=1, steps=10, step_delay=0.03, hold=()):
        """Press at (x0, y0), move in steps to (x1, y1), release there.
        hold: keys held down meanwhile, e.g. ("alt",) for the window manager's move."""
        args = []
        for k in hold:
            args += ["keydown", k]
        args += ["mousemove", x0, y0, "sleep", "0.05", "mousedown", button, "sleep", "0.1"]
        for i in range(1, steps + 1):
            args += ["mousemove", round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps),
                     "sleep", step_delay]
        args += ["sleep", "0.1", "mouseup", button]
        for k in reversed(hold):
            args += ["keyup", k]
        self._xdo(*args)

    def key(self, *keys):
        """Press and release each key in turn (xdotool names: Return, Escape, ctrl+a...)."""
        self._xdo("key", "--delay", 30, *keys)

    def type_text(self, text):
        self._xdo("type", "--delay", 30, text)


# --------------------------------------------------------------------------
# Command line, for testdesk.sh


def _main(argv):
    if len(argv) >= 2 and argv[0] == "setroot":
        x = XConn()
        x.set_root_colour(parse_colour(argv[1]))
        x.close()
        return 0
    if len(argv) >= 2 and argv[0] == "wait":
        what = argv[1]
        arg = argv[2] if what in ("panel", "drawn") and len(argv) > 2 else None
        rest = argv[3:] if arg else argv[2:]
        timeout = float(rest[0]) if rest else 10.0
        checks = {"wm": wm_ready, "cm": compositor_ready, "nopanel": no_panel,
                  "panel": lambda x: panel_ready(x, arg), "drawn": lambda x: desktop_drawn(x, arg)}
        if what not in checks:
            raise SystemExit("unknown condition: %s" % what)
        x = None

        def check():
            nonlocal x
            try:
                if x is None:
                    x = XConn()
                return checks[what](x)
            except (OSError, ConnectionError):
                if x:
                    x.close()
                x = None
                raise
        try:
            wait_for(check, timeout, 0.03, what)
        except TimeoutError as e:
            sys.stderr.write("%s\n" % e)
            return 1
        finally:
            if x:
                x.close()
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1:]))
