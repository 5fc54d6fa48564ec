#!/usr/bin/env python3
"""Records, on the test desks, what other programs send the program, for the
fuzz targets' seeds (make_seeds.py turns them into each target's input):

- display-KIND.json: what the window manager and the panels have written on
  the root and on the panels' windows (raw type, format and bytes), and the
  screens, on each desk that starts here;
- single_instance.json: the bytes a second start writes to the one-program
  channel, for each of its requests (a listener of our own holds the channel);
- status_notifier-KIND.json: the D-Bus calls a status-notifier host makes on
  the item and its menu (dbus-monitor on the desk's bus) while it shows the
  icon, opens its menu and a click chooses an entry.

    NIMBET_BUILD=build PYTHONPATH=tests/e2e python3 tests/fuzz/record_desks.py [--only=display,sni,socket] [KIND...]
"""
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

from harness import desk
from harness.desk import Desk, DeskError

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "recorded")

ROOT_PROPERTIES = ["_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_SUPPORTED", "_GTK_WORKAREAS_D0",
                   "_GTK_WORKAREAS_D1", "_NET_NUMBER_OF_DESKTOPS"]
STRUTS = ["_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"]


def raw(x, window, name):
    p = x.get_property(window, name)
    return None if p is None else [p[0], p[1], p[2].hex()]


def screens_of(d):
    """The active monitors, the primary first, as xrandr lists them."""
    out = d.output(["xrandr", "--listactivemonitors"])
    found = []
    for line in out.splitlines():
        m = re.search(r"(\*?)(\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", line)
        if m:
            rect = [int(m.group(4)), int(m.group(5)), int(m.group(2)), int(m.group(3))]
            found.insert(0, rect) if "*" in line.split()[1] else found.append(rect)
    return found or [[0, 0, d.screen[0], d.screen[1]]]


def display(kind, screens=1):
    with Desk(kind=kind, screens=screens) as d:
        x = d.x
        taken = {"kind": kind, "screens": screens_of(d), "root": {}, "panels": []}
        for name in ROOT_PROPERTIES:
            value = raw(x, x.root, name)
            if value:
                taken["root"][name] = value
        # Each top-level with a strut on it or on a client within it.
        for top in x.query_tree(x.root)[1]:
            level, depth, holder = [top], 0, None
            while level and depth < 3 and holder is None:
                nxt = []
                for w in level:
                    if any(x.get_property(w, s) for s in STRUTS):
                        holder = w
                        break
                    nxt += x.query_tree(w)[1]
                level, depth = nxt, depth + 1
            if holder is None or x.map_state(top) != 2:
                continue
            taken["panels"].append({"geometry": list(x.geometry(top)), "framed": holder != top,
                                    "props": {s: raw(x, holder, s) for s in STRUTS if raw(x, holder, s)}})
        return taken


def single_instance():
    """The requests of later starts, read by a listener on the channel's name."""
    with Desk(kind="bare") as d:
        name = "\0nimbet-note/%d/%s" % (os.getuid(), d.display)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(name)
        listener.listen(4)
        got = []

        def serve():
            for _ in range(4):
                c, _addr = listener.accept()
                data = b""
                while b"\n" not in data:
                    piece = c.recv(64)
                    if not piece:
                        break
                    data += piece
                got.append(data.hex())
                c.sendall(b"ok\n")
                c.close()
        t = threading.Thread(target=serve, daemon=True)
        t.start()
        for args in ([], ["--new-note"], ["--quit"], ["-session", "10d4a3e2f5000176815000000123450006"]):
            d.run([desk.program_path()] + args, timeout=30, check=False)
        t.join(10)
        listener.close()
        return {"starts": ["plain", "--new-note", "--quit", "-session (xsm's restart)"], "written": got}


def parse_monitor(text, service_names):
    """The method calls to the item in dbus-monitor's text: member, path,
    interface and the arguments' values in order."""
    calls, current = [], None
    for line in text.splitlines():
        if line.startswith("method call") or line.startswith("signal") or line.startswith("method return") \
                or line.startswith("error"):
            current = None
            m = re.search(r"destination=(\S+) serial=\d+ path=([^;]+); interface=([^;]+); member=(\S+)", line)
            if line.startswith("method call") and m and m.group(1) in service_names:
                current = {"path": m.group(2), "interface": m.group(3), "member": m.group(4), "args": []}
                calls.append(current)
            continue
        if current is None:
            continue
        s = line.strip()
        if s.startswith("struct {"):
            current["args"].append(["struct", ""])
            continue
        m = re.match(r'(?:variant\s+)?(int32|uint32|boolean|double|int16) (\S+)', s)
        if m:
            current["args"].append([m.group(1), m.group(2)])
            continue
        m = re.match(r'string "(.*)"', s)
        if m:
            current["args"].append(["string", m.group(1)])
    return calls


def status_notifier(kind):
    with Desk(kind=kind) as d:
        monitor = subprocess.Popen(["dbus-monitor", "--address", d.bus, "type='method_call'"],
                                   stdout=subprocess.PIPE, text=True)
        p = d.start([desk.program_path()], name="nimbet")
        place = None
        try:
            items = d.wait_for(lambda: d.status_items_of(p.pid), 20, what="the item registered")
            service = items[0].split("/", 1)[0]
            try:
                place = d.wait_for(lambda: d.status_icon_place(p.pid), 20, what="the icon drawn")
            except TimeoutError:
                # An icon not told from the panel's own drawing: the host's
                # reads of the item are recorded, no clicks.
                time.sleep(3.0)  # a pause: the host's reads after the registration
            if place is not None:
                cx, cy = place[0] + place[2] // 2, place[1] + place[3] // 2
                time.sleep(0.5)  # a pause: the double-click time apart from the panel's own reads
                d.click(cx, cy, button=3)   # the menu, drawn by the panel
                time.sleep(1.0)  # a pause: the panel reads and draws its menu
                d.key("Down")
                d.key("Return")  # the first entry chosen from the keyboard
                time.sleep(1.0)
                d.click(cx, cy, button=1)   # Activate
                time.sleep(0.5)
                d.click(cx, cy, button=2)   # SecondaryActivate
                time.sleep(1.0)
        finally:
            d.kill(p)
            monitor.terminate()
        text = monitor.communicate(timeout=10)[0]
        names = {service}
        for line in text.splitlines():
            m = re.search(r"destination=(:\d+\.\d+)", line)
            if m and "StatusNotifierItem" in line:
                names.add(m.group(1))
        return {"kind": kind, "calls": parse_monitor(text, names)}


def write(name, value):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, name), "w") as f:
        json.dump(value, f, indent=1)
        f.write("\n")
    print("recorded", name)


def main():
    args = sys.argv[1:]
    what = {"display", "sni", "socket"}
    if args and args[0].startswith("--only="):
        what = set(args.pop(0)[len("--only="):].split(","))
    kinds = args or ["openbox", "xfce", "i3", "dual", "kwin", "plasma", "mate", "cinnamon"]
    for kind in kinds if "display" in what else []:
        try:
            write("display-%s.json" % kind, display(kind))
        except (DeskError, OSError, subprocess.SubprocessError) as e:
            print("not recorded: display on %s: %s" % (kind, str(e).splitlines()[0]))
    for kind in [k for k in kinds if k in ("xfce", "plasma", "mate") and "sni" in what]:
        try:
            write("status_notifier-%s.json" % kind, status_notifier(kind))
        except (DeskError, OSError, subprocess.SubprocessError) as e:
            print("not recorded: status notifier on %s: %s" % (kind, str(e).splitlines()[0]))
    if "socket" in what:
        write("single_instance.json", single_instance())


if __name__ == "__main__":
    main()
