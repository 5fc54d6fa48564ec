"""The X11 reads and requests the end-to-end tests make, on python-xlib
(Debian's python3-xlib): windows by their ids, properties as plain values, and
selection owners (_NET_WM_CM_S0, _NET_SYSTEM_TRAY_S0), which no command-line
tool shows."""

from Xlib import X, display as xdisplay, error, ext
from Xlib.protocol import event as xevent

# The harness uses no extension. python-xlib would import the module of each
# one the server offers and ask the server for it at every connection, which
# made a connection several times dearer for a process that makes one.
ext.__extensions__ = []

XError = error.XError
# A connection that broke under a read (the desk's server restarted or went).
BROKEN = (OSError, ConnectionError, error.ConnectionClosedError, error.DisplayError)


class XConn:
    """One connection to an X display; windows are plain ids."""

    ANY_PROPERTY_TYPE = X.AnyPropertyType
    SUBSTRUCTURE_NOTIFY = X.SubstructureNotifyMask
    SUBSTRUCTURE_REDIRECT = X.SubstructureRedirectMask

    def __init__(self, display=None):
        self.d = xdisplay.Display(display)
        # Errors of requests that wait for no reply, raised by the next sync().
        self._errors = []
        # Atoms both ways, asked once: polling a property is one round trip.
        self._atoms, self._names = {}, {}
        self.d.set_error_handler(lambda err, _request: self._errors.append(err))
        screen = self.d.screen()
        self.root = screen.root.id
        self.width, self.height = screen.width_in_pixels, screen.height_in_pixels
        self.root_depth = screen.root_depth

    def close(self):
        try:
            self.d.close()
        except BROKEN:
            pass

    def sync(self):
        """Round trip; raises the first error of a request sent before it."""
        self.d.sync()
        errors, self._errors = self._errors, []
        if errors:
            raise errors[0]

    def _window(self, window):
        return self.d.create_resource_object("window", window)

    # -- atoms

    def atom(self, name, only_if_exists=False):
        if name not in self._atoms:
            value = self.d.intern_atom(name, only_if_exists)
            if not value:
                return 0
            self._atoms[name], self._names[value] = value, name
        return self._atoms[name]

    def atom_name(self, value):
        if value not in self._names:
            name = self.d.get_atom_name(value)
            self._names[value], self._atoms[name] = name, value
        return self._names[value]

    # -- properties

    def get_property(self, window, name, type_=ANY_PROPERTY_TYPE, max_longs=1 << 20):
        """(type name, format, value) of a property, or None when unset: the
        value is bytes for format 8, a list of ints for 16 and 32."""
        prop = self.atom(name, only_if_exists=True)
        if not prop:
            return None
        rep = self._window(window).get_property(prop, type_, 0, max_longs)
        if rep is None or rep.property_type == X.NONE:
            return None
        value = rep.value if rep.format == 8 else list(rep.value)
        if isinstance(value, str):
            value = value.encode("latin-1")
        return self.atom_name(rep.property_type), rep.format, value

    def cardinals(self, window, name):
        """A 32-bit property as a list of ints (CARDINAL, WINDOW, ATOM...), or None."""
        p = self.get_property(window, name)
        if p is None or p[1] != 32:
            return None
        return p[2]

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
        data = bytes(values) if fmt == 8 else list(values)
        self._window(window).change_property(self.atom(name), self.atom(type_name), fmt, data)
        self.sync()

    def delete_property(self, window, name):
        self._window(window).delete_property(self.atom(name))
        self.sync()

    # -- windows

    def selection_owner(self, name):
        """The window owning a selection, 0 when none."""
        owner = self.d.get_selection_owner(self.atom(name))
        return getattr(owner, "id", owner) or 0

    def query_tree(self, window):
        """(parent, [children bottom to top])."""
        rep = self._window(window).query_tree()
        return getattr(rep.parent, "id", rep.parent) or 0, [c.id for c in rep.children]

    def map_state(self, window):
        """0 unmapped, 1 unviewable (an ancestor is unmapped), 2 viewable."""
        return self._window(window).get_attributes().map_state

    def override_redirect(self, window):
        return bool(self._window(window).get_attributes().override_redirect)

    def geometry(self, window):
        """(root x, root y, width, height) of the window's inside."""
        w = self._window(window)
        g = w.get_geometry()
        at = self._window(self.root).translate_coords(w, 0, 0)
        return at.x, at.y, g.width, g.height

    def client_message(self, window, type_name, data, destination=None,
                       mask=SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT):
        data = list(data) + [0] * (5 - len(data))
        message = xevent.ClientMessage(window=self._window(window), client_type=self.atom(type_name),
                                       data=(32, data))
        dest = self.root if destination is None else destination
        self._window(dest).send_event(message, event_mask=mask)
        self.sync()

    def keycode(self, keysym):
        """The first keycode whose unshifted symbol is keysym, or None."""
        first = self.d.display.info.min_keycode
        count = self.d.display.info.max_keycode - first + 1
        for k, syms in enumerate(self.d.get_keyboard_mapping(first, count)):
            if syms and syms[0] == keysym:
                return first + k
        return None

    def grab_key(self, keycode, modifiers):
        """Takes a key on the root for this connection, as a program's
        global key does; raises XError (BadAccess) when another holds it."""
        self._window(self.root).grab_key(keycode, modifiers, True, X.GrabModeAsync, X.GrabModeAsync)
        self.sync()

    def set_autorepeat(self, on):
        """The server's key repeat: off, a key held longer than the repeat
        delay (a busy machine stalling xdotool between press and release)
        types once, as it was sent."""
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOn if on else X.AutoRepeatModeOff)
        self.sync()

    def map_desktop_window(self, rgb):
        """A window of the screen's size in one colour, of the desktop type,
        kept after this connection closes: the desktop for a window manager
        that paints no root (kwin composites black where no window is)."""
        r, g, b = rgb
        self.d.set_close_down_mode(X.RetainPermanent)
        w = self._window(self.root).create_window(0, 0, self.width, self.height, 0, X.CopyFromParent,
                                                  X.InputOutput, X.CopyFromParent,
                                                  background_pixel=(r << 16) | (g << 8) | b)
        self.change_property(w.id, "_NET_WM_WINDOW_TYPE", "ATOM", 32, [self.atom("_NET_WM_WINDOW_TYPE_DESKTOP")])
        w.map()
        self.sync()
        return w.id

    def set_root_colour(self, rgb):
        """Give the root a solid background pixmap and publish it the way
        compositors look for it (_XROOTPMAP_ID / _XSETROOT_ID): picom paints
        that pixmap, not the root's background pixel."""
        r, g, b = rgb
        self.d.set_close_down_mode(X.RetainPermanent)
        root = self._window(self.root)
        pixmap = root.create_pixmap(8, 8, self.root_depth)
        gc = pixmap.create_gc(foreground=(r << 16) | (g << 8) | b)
        pixmap.fill_rectangle(gc, 0, 0, 8, 8)
        gc.free()
        root.change_attributes(background_pixmap=pixmap)
        root.clear_area(0, 0, 0, 0)
        self.sync()
        for prop in ("_XROOTPMAP_ID", "_XSETROOT_ID"):
            self.change_property(self.root, prop, "PIXMAP", 32, [pixmap.id])
