#!/usr/bin/python3
"""KWin's picture of the whole screen (org.kde.KWin.ScreenShot2's
CaptureWorkspace, which KWin answers any caller with
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), on the bus DBUS_SESSION_BUS_ADDRESS
names, written to stdout as a binary PPM. Run with the system's python3
(python3-gi)."""

import os
import sys
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# QImage's formats that KWin hands out: 32 bits a pixel, blue first in memory.
FORMATS_32 = {4, 5, 6}  # RGB32, ARGB32, ARGB32_Premultiplied


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)  # the list keeps a copy of its own
    data = []
    reader = threading.Thread(target=lambda: data.append(os.fdopen(read_end, "rb").read()))
    reader.start()
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
        GLib.Variant("(a{sv}h)", ({}, index)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 20000, fds, None)
    info = reply.unpack()[0]
    # The list holds a copy of the write end: closed, so that the read ends
    # once KWin has written the picture and closed its own.
    for fd in fds.steal_fds():
        os.close(fd)
    reader.join(30)
    raw = data[0] if data else b""
    width, height, stride, fmt = info["width"], info["height"], info["stride"], info["format"]
    if fmt not in FORMATS_32 or len(raw) < stride * height:
        sys.exit("kwin_shot: a picture of format %d, %d bytes for %d x %d" % (fmt, len(raw), width, height))
    out = bytearray()
    for y in range(height):
        row = raw[y * stride:y * stride + width * 4]
        px = bytearray(width * 3)
        px[0::3], px[1::3], px[2::3] = row[2::4], row[1::4], row[0::4]
        out += px
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(out))


if __name__ == "__main__":
    main()
