"""Pointer input from the compositor's side, for Wayland desks where
xdotool's input stays inside XWayland and never moves the compositor's own
pointer (the one its window moves and resizes follow).

A minimal Wayland wire client (no library): it binds one input global and
sends requests, which is all these protocols need.

- wlroots (sway): zwlr_virtual_pointer_manager_v1, a virtual pointer device;
- KWin: org_kde_kwin_fake_input (KWin lists it only to clients it trusts,
  see kwin_environment);
- mutter: org.gnome.Mutter.RemoteDesktop over D-Bus (MutterPointer).
"""

import glob
import os
import socket
import struct
import subprocess
import time
from .constants import END_TIMEOUT

BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
BUTTONS = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}


def kwin_environment():
    """What KWin needs to list its fake-input global to a test's client."""
    return {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}


def _string(s):
    b = s.encode() + b"\0"
    return struct.pack("<I", len(b)) + b + b"\0" * (-len(b) % 4)


def _fixed(v):
    return struct.pack("<i", int(round(v * 256)))


class WaylandClient:
    def __init__(self, socket_path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(socket_path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.registry = self.new_id()
        self.send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.roundtrip()

    def new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def roundtrip(self, timeout=5):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        self.sock.settimeout(timeout)
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size, opcode = word >> 16, word & 0xFFFF
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                if obj == 1 and opcode == 0:  # wl_display.error
                    oid, code = struct.unpack_from("<II", body)
                    raise RuntimeError("wayland error on object %d: %d %s" % (oid, code, body[12:].split(b"\0")[0]))
                if obj == self.registry and opcode == 0:  # wl_registry.global
                    name, n = struct.unpack_from("<II", body)
                    iface = body[8:8 + n - 1].decode()
                    (version,) = struct.unpack_from("<I", body, 8 + n + (-n % 4))
                    self.globals.setdefault(iface, (name, version))
                if obj == callback and opcode == 0:  # wl_callback.done
                    return
            data = self.sock.recv(65536)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += data

    def bind(self, interface, version):
        if interface not in self.globals:
            raise LookupError("the compositor offers no %s (it offers %s)"
                              % (interface, ", ".join(sorted(self.globals))))
        name, offered = self.globals[interface]
        version = min(version, offered)
        oid = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + _string(interface) + struct.pack("<II", version, oid))
        return oid, version

    def close(self):
        self.sock.close()


def now_ms():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


class WlrVirtualPointer:
    """A pointer device of its own on a wlroots compositor, in layout pixels."""

    def __init__(self, socket_path, width, height):
        self.c = WaylandClient(socket_path)
        manager, _ = self.c.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.ptr = self.c.new_id()
        self.c.send(manager, 0, struct.pack("<II", 0, self.ptr))  # create_virtual_pointer(seat=null)
        self.size = (width, height)
        self.c.roundtrip()

    def move(self, x, y):
        self.c.send(self.ptr, 1, struct.pack("<IIIII", now_ms(), int(x), int(y), self.size[0], self.size[1]))
        self.c.send(self.ptr, 4)  # frame
        self.c.roundtrip()

    def button(self, button, pressed):
        self.c.send(self.ptr, 2, struct.pack("<III", now_ms(), BUTTONS[button], 1 if pressed else 0))
        self.c.send(self.ptr, 4)
        self.c.roundtrip()

    def close(self):
        self.c.send(self.ptr, 8)  # destroy
        self.c.roundtrip()
        self.c.close()


class KwinFakeInput:
    """KWin's fake input, absolute positions in the screen's pixels."""

    def __init__(self, socket_path):
        self.c = WaylandClient(socket_path)
        self.obj, self.version = self.c.bind("org_kde_kwin_fake_input", 4)
        self.c.send(self.obj, 0, _string("nimbet-note tests") + _string("end-to-end input"))  # authenticate
        self.c.roundtrip()

    def move(self, x, y):
        if self.version >= 2:
            self.c.send(self.obj, 9, _fixed(x) + _fixed(y))  # pointer_motion_absolute
        else:
            raise RuntimeError("fake input v%d has no absolute motion" % self.version)
        self.c.roundtrip()

    def button(self, button, pressed):
        self.c.send(self.obj, 2, struct.pack("<II", BUTTONS[button], 1 if pressed else 0))
        self.c.roundtrip()

    def close(self):
        self.c.close()


class MutterPointer:
    """mutter's remote-desktop session, through tests/e2e/harness/mutter_pointer.py
    on the compositor's bus (as the compositor's user)."""

    def __init__(self, env, run_as=None, height=768, outputs=1, output_width=1024):
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutter_pointer.py")
        self.height = height
        self.hops = "" if outputs < 2 else " %d %d" % (output_width, outputs - 1)
        self.p = subprocess.Popen((run_as or []) + ["/usr/bin/python3", helper], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.answer("the remote-desktop session")

    def answer(self, what):
        line = self.p.stdout.readline().strip()
        if line != "ok":
            raise RuntimeError("%s: %s" % (what, line or self.p.stderr.read().strip()[-300:]))

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()
        self.answer(text)

    def move(self, x, y):
        self.send("move %d %d%s" % (x, y - (self.height - 1), self.hops))

    def button(self, button, pressed):
        self.send("button %d %d" % (BUTTONS[button], 1 if pressed else 0))

    def key(self, keysym, pressed):
        self.send("key %#x %d" % (keysym, 1 if pressed else 0))

    def shot(self, filename):
        self.send("shot %s" % filename)

    def close(self):
        try:
            self.p.stdin.close()
            self.p.wait(END_TIMEOUT)
        except (OSError, subprocess.SubprocessError):
            self.p.kill()


def drag(pointer, x0, y0, x1, y1, steps=8, button=1, pause=0.03, nudge=(0, 0)):
    """Press at (x0, y0), move in steps (the first by `nudge` alone, then on
    the line to the end), release at (x1, y1)."""
    # The motion's pace, as a hand gives it.
    pointer.move(x0, y0)
    time.sleep(pause)
    pointer.button(button, True)
    time.sleep(0.15)
    if nudge != (0, 0):
        pointer.move(x0 + nudge[0], y0 + nudge[1])
        time.sleep(0.3)
    for i in range(1, steps + 1):
        pointer.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(pause)
    time.sleep(0.1)
    pointer.button(button, False)


def wayland_socket(runtime):
    found = sorted(p for p in glob.glob(os.path.join(runtime, "wayland-*")) if not p.endswith(".lock"))
    return found[0] if found else None
