#!/usr/bin/python3
"""mutter's remote-desktop pointer, kept on one bus connection (mutter ends
a session when the connection that made it goes). Run with the system's
python3 (python3-gi). Reads lines from stdin and answers each with "ok" or
"error TEXT":
    move DX DY [HOP N] the pointer to (DX, DY) from the bottom-left corner; with
                      outputs side by side, N hops of HOP pixels to the left first
    button B 1|0      press or release evdev button B
    key K 1|0         press or release the key of X keysym K
    shot FILE         the screen as a PNG (gnome-shell's screenshot interface,
                      which answers a caller that owns org.gnome.Screenshot)
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.gnome.Mutter.RemoteDesktop"
SESSION = NAME + ".Session"


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, iface, method, args=None):
        return bus.call_sync(NAME, path, iface, method, args, None, Gio.DBusCallFlags.NONE, 10000, None)

    owned = []

    def shot(filename):
        if not owned:
            owned.append(Gio.bus_own_name_on_connection(bus, "org.gnome.Screenshot", Gio.BusNameOwnerFlags.NONE,
                                                        None, None))
            GLib.MainContext.default().iteration(False)
        ok, _ = bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                              "org.gnome.Shell.Screenshot", "Screenshot",
                              GLib.Variant("(bbs)", (False, False, filename)), None, Gio.DBusCallFlags.NONE,
                              20000, None).unpack()
        if not ok:
            raise ValueError("the shell took no screenshot")

    path = call("/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession").unpack()[0]
    call(path, SESSION, "Start")
    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "move":
                # Relative motion only (absolute needs a screen-cast stream, which
                # needs PipeWire): first into the bottom-left corner, where mutter
                # stops the pointer (the top-left one opens GNOME's overview).
                # mutter 48 drops the first motion after some 3 s without
                # input: the corner is asked twice, the second one stopped there.
                for _ in range(2):
                    call(path, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (-10000.0, 10000.0)))
                # A motion that would leave every output ends at the edge of
                # the one the pointer is on: to the first, one output at a time.
                for _ in range(int(words[4]) if len(words) > 4 else 0):
                    call(path, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", (-float(words[3]), 0.0)))
                call(path, SESSION, "NotifyPointerMotionRelative",
                     GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
            elif words[0] == "shot":
                shot(words[1])
            elif words[0] == "key":
                call(path, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (int(words[1], 0), words[2] == "1")))
            elif words[0] == "button":
                call(path, SESSION, "NotifyPointerButton", GLib.Variant("(ib)", (int(words[1]), words[2] == "1")))
            print("ok", flush=True)
        except (GLib.Error, IndexError, ValueError) as e:
            print("error %s" % e, flush=True)
    try:
        call(path, SESSION, "Stop")
    except GLib.Error:
        pass


if __name__ == "__main__":
    main()
