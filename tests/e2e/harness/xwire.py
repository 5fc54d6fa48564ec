"""A minimal X11 client over a plain socket (standard library only): the
requests the end-to-end tests need and no more, so that polling a property
is cheap and selection owners (_NET_WM_CM_S0, _NET_SYSTEM_TRAY_S0), which no
command-line tool shows, can be read."""

import os
import re
import socket
import struct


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
        self.min_keycode, self.max_keycode = data[26], data[27]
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

    def keycode(self, keysym):
        """The first keycode whose unshifted symbol is keysym, or None."""
        count = self.max_keycode - self.min_keycode + 1
        body = self._request(struct.pack("<BxHBBxx", 101, 2, self.min_keycode, count))  # GetKeyboardMapping
        per = body[1]
        syms = struct.unpack_from("<%dI" % (per * count), body, 32)
        for k in range(count):
            if per and syms[k * per] == keysym:
                return self.min_keycode + k
        return None

    def grab_key(self, keycode, modifiers):
        """Takes a key on the root for this connection, as a program's
        global key does; raises XError (BadAccess) when another holds it."""
        self._send(struct.pack("<BBHIHBBBxxx", 33, 1, 4, self.root, modifiers, keycode, 1, 1))  # GrabKey, async
        self.sync()

    def set_autorepeat(self, on):
        """The server's key repeat: off, a key held longer than the repeat
        delay (a busy machine stalling xdotool between press and release)
        types once, as it was sent."""
        self._send(struct.pack("<BxHII", 102, 3, 0x80, 1 if on else 0))  # ChangeKeyboardControl AutoRepeatMode
        self.sync()

    def map_desktop_window(self, rgb):
        """A window of the screen's size in one colour, of the desktop type,
        kept after this connection closes: the desktop for a window manager
        that paints no root (kwin composites black where no window is)."""
        r, g, b = rgb
        self._send(struct.pack("<BBH", 112, 1, 1))  # SetCloseDownMode RetainPermanent
        wid = self.new_id()
        self._send(struct.pack("<BBHIIhhHHHHIII", 1, 0, 9, wid, self.root, 0, 0, self.width, self.height,
                               0, 1, 0, 0x2, (r << 16) | (g << 8) | b))  # CreateWindow, background pixel
        self.change_property(wid, "_NET_WM_WINDOW_TYPE", "ATOM", 32, [self.atom("_NET_WM_WINDOW_TYPE_DESKTOP")])
        self._send(struct.pack("<BxHI", 8, 2, wid))  # MapWindow
        self.sync()
        return wid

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
