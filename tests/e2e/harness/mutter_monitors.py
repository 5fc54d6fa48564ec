#!/usr/bin/python3
"""mutter's monitors, as GNOME's display settings change them
(org.gnome.Mutter.DisplayConfig on the compositor's bus). Run with the
system's python3 (python3-gi).

    mutter_monitors.py state
        prints the logical monitors as JSON: [{"x", "y", "primary", "connector"}]
    mutter_monitors.py apply '[{"x": 0, "y": 0, "primary": true, "connector": "Meta-0"}, ...]'
        lays them out so, each at its current mode, until mutter ends
        (a connector left out is turned off)
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.gnome.Mutter.DisplayConfig"
PATH = "/org/gnome/Mutter/DisplayConfig"
TEMPORARY = 1  # ApplyMonitorsConfig's method: not written to monitors.xml


def call(bus, method, args=None):
    return bus.call_sync(NAME, PATH, NAME, method, args, None, Gio.DBusCallFlags.NONE, 10000, None).unpack()


def state(bus):
    serial, monitors, logical, _props = call(bus, "GetCurrentState")
    modes = {}
    for (connector, _vendor, _product, _serial), monitor_modes, _mprops in monitors:
        current = [m for m in monitor_modes if m[6].get("is-current")]
        modes[connector] = (current or monitor_modes)[0][0]
    out = [{"x": x, "y": y, "primary": primary, "connector": specs[0][0]}
           for x, y, _scale, _transform, primary, specs, _lprops in logical]
    return serial, modes, out


def apply(bus, layout):
    serial, modes, _ = state(bus)
    logical = [(m["x"], m["y"], 1.0, 0, m["primary"], [(m["connector"], modes[m["connector"]], {})])
               for m in layout]
    call(bus, "ApplyMonitorsConfig", GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, logical, {})))


def main(argv):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        if argv[:1] == ["state"]:
            print(json.dumps(state(bus)[2]))
        elif argv[:1] == ["apply"] and len(argv) == 2:
            apply(bus, json.loads(argv[1]))
        else:
            sys.stderr.write(__doc__)
            return 2
    except GLib.Error as e:
        sys.stderr.write("%s\n" % e.message)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
