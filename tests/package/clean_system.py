#!/usr/bin/env python3
"""The installed package on a clean Debian root against the tests' program
(scripts/deb-check.sh prepares the root): each started on a test desk of its
own (openbox, tint2 at the bottom, picom), its launcher found mapped and
placed, captured, then a note made with "Create" and captured; the two runs
must draw the same pixels. Writes the result to the doc named.

    clean_system.py --root ROOT --release R --deb DEB --installed LIST
                    --program TEST_PROGRAM --doc DOC --shots DIR"""

import argparse
import datetime
import hashlib
import os
import platform
import subprocess
import sys

from harness.desk import Desk
from harness.notes import COMMAND1, px
from harness.constants import LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE, SCREEN

HERE = os.path.dirname(os.path.abspath(__file__))

DEBIAN_ROOT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "debian-root.sh")
PANEL = 30


def settled(d, rect, what):
    """The rectangle's pixels once two captures in a row agree."""
    last = [None]

    def same():
        now = d.region(*rect)
        if now == last[0]:
            return now
        last[0] = now
        return None

    return d.wait_for(same, 20, interval=0.3, what=what)


def save(d, rect, path):
    x, y, w, h = rect
    d.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-strip", path])


def program_pid(p):
    """The nimbet-note process that p started, itself or below it (p leads its own process group)."""
    if os.path.basename(p.args[0]) == "nimbet-note":
        return p.pid
    r = subprocess.run(["ps", "-o", "pid=,comm=", "-g", str(p.pid)], capture_output=True, text=True)
    found = [int(line.split()[0]) for line in r.stdout.splitlines() if line.split()[1:] == ["nimbet-note"]]
    return found[0] if found else None


def draw(label, cmd, env, shots):
    """What one program draws: {"launcher": (rect, pixels), "note": ...}.
    cmd(desk) gives the command line."""
    seen = {}
    with Desk("bottom") as d:
        p = d.start(cmd(d), env=env, name=label)
        pid = d.wait_for(lambda: program_pid(p), 60, what="%s: the program started\n%s" % (label, Desk.log(p)))
        launcher = d.wait_for(lambda: d.client_windows(pid), 60, what="%s: the launcher mapped\n%s"
                              % (label, Desk.log(p)))[0]
        expected = (SCREEN[0] - LAUNCHER_SIZE[0], SCREEN[1] - PANEL - LAUNCHER_SIZE[1]) + LAUNCHER_SIZE
        d.wait_for(lambda: d.geometry(launcher) == expected and d.pixel(expected[0] + 250, expected[1] + 5)
                   == LAUNCHER_BLUE, 20, what="%s: the launcher in its corner, drawn (%s)"
                   % (label, d.geometry(launcher)))
        seen["launcher"] = (expected, settled(d, expected, label + ": the launcher drawn"))
        save(d, expected, os.path.join(shots, "%s-launcher.png" % label))

        x, y = expected[0] + px(COMMAND1[0] + COMMAND1[2] // 2), expected[1] + px(COMMAND1[1] + COMMAND1[3] // 2)
        d.click(x, y)
        note = d.wait_for(lambda: [w for w in d.client_windows(pid) if w != launcher], 20,
                          what="%s: a note mapped\n%s" % (label, Desk.log(p)))[0]
        d.wait_for(lambda: d.geometry(note)[2:] == NOTE_SIZE and d.opacity(note), 20,
                   what="%s: the note at its size, translucent" % label)
        rect = d.geometry(note)
        seen["note"] = (rect, settled(d, rect, label + ": the note drawn"))
        save(d, rect, os.path.join(shots, "%s-note.png" % label))
        if p.poll() is not None:
            raise AssertionError("%s ended by itself:\n%s" % (label, Desk.log(p)))
    return seen


def differences(a, b):
    """(pixels that differ, the largest difference of one channel)."""
    count, largest = 0, 0
    for row_a, row_b in zip(a, b):
        for pa, pb in zip(row_a, row_b):
            if pa != pb:
                count += 1
                largest = max(largest, max(abs(x - y) for x, y in zip(pa, pb)))
    return count, largest


def packages(root, names):
    cmd = (["chroot", root] if root else []) + ["dpkg-query", "-W", "-f=${Package} ${Version}\\n"] + names
    r = subprocess.run(cmd, capture_output=True, text=True)
    return [line for line in r.stdout.splitlines() if line.strip()]


def main():
    ap = argparse.ArgumentParser()
    for name in ("root", "release", "deb", "installed", "program", "doc", "shots"):
        ap.add_argument("--" + name, required=True)
    a = ap.parse_args()
    os.makedirs(a.shots, exist_ok=True)

    # The program in the root sees its own file system: a home and a runtime folder there,
    # and the desks' X sockets bound in.
    for sub, mode in (("tmp/nimbet-home", 0o755), ("tmp/nimbet-runtime", 0o700)):
        os.makedirs(os.path.join(a.root, sub), mode=mode, exist_ok=True)
    locale = {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
    inside = dict(locale, HOME="/tmp/nimbet-home", XDG_RUNTIME_DIR="/tmp/nimbet-runtime",
                  DBUS_SESSION_BUS_ADDRESS="unix:path=/tmp/nimbet-runtime/no-bus")

    def in_root(d):
        return ([DEBIAN_ROOT, "--bind", "/tmp/.X11-unix:/tmp/.X11-unix", a.release, a.root, "/usr/bin/env",
                 "DISPLAY=" + d.display] + ["%s=%s" % kv for kv in sorted(inside.items())] + ["/usr/bin/nimbet-note"])

    clean = draw("clean", in_root, {}, a.shots)
    tests = draw("tests", lambda d: [a.program], locale, a.shots)

    rows = []
    same = True
    for what in ("launcher", "note"):
        (rect_c, pix_c), (rect_t, pix_t) = clean[what], tests[what]
        count, largest = differences(pix_c, pix_t) if rect_c[2:] == rect_t[2:] else (-1, -1)
        ok = rect_c == rect_t and count == 0
        same &= ok
        rows.append("| %s | %s | %s | %s | %s |" % (what, "%d,%d %dx%d" % rect_c, "%d,%d %dx%d" % rect_t,
                    "%d of %d (largest %d)" % (count, rect_c[2] * rect_c[3], largest), "same" if ok else "DIFFERENT"))

    with open(a.installed) as f:
        installed = f.read().split()
    fonts = [p for p in installed if p.startswith("fonts-")]
    qt = ["libqt6core6", "libqt6gui6", "libfontconfig1"]
    with open(a.deb, "rb") as f:
        sha = hashlib.sha256(f.read()).hexdigest()
    depends = subprocess.run(["dpkg-deb", "-f", a.deb, "Depends"], capture_output=True, text=True).stdout.strip()
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    commit = subprocess.run(["git", "-C", HERE, "log", "-1", "--format=%h"],
                            capture_output=True, text=True).stdout.strip()

    doc = """# The package on a clean system

`make deb-check` (scripts/deb-check.sh, tests/package/clean_system.py): a minimal
Debian root made by debootstrap (`--variant=minbase`, scripts/debian-root.sh), the
package installed into it with `apt install ./nimbet-note_*.deb`, the program started
from the root on a test desk (Xvfb 1024x768 at 96 dpi, openbox, tint2 at the bottom,
picom), its launcher and a note made with "Create" captured and compared, pixel by
pixel, with what the tests' program draws on a desk of the same kind.

Last run: %(now)s, commit %(commit)s, on %(host)s (%(cpu)s, %(cores)d cores, %(kernel)s).

- Release: %(release)s; package `%(deb)s`, sha256 `%(sha)s`
- Depends: `%(depends)s`
- apt installed %(count)d packages with it; fonts among them: %(fonts)s
- In the root: %(inroot)s
- On this machine: %(host_qt)s

| window | clean root (x,y w×h) | tests (x,y w×h) | pixels that differ | result |
|---|---|---|---|---|
%(rows)s

Result: %(result)s
""" % {
        "now": now, "commit": commit or "?", "host": platform.node() or "?", "cpu": cpu, "cores": os.cpu_count(),
        "kernel": platform.release(), "release": a.release, "deb": os.path.basename(a.deb), "sha": sha,
        "depends": depends, "count": len(installed), "fonts": ", ".join("`%s`" % f for f in fonts) or "none",
        "inroot": ", ".join("`%s`" % p for p in packages(a.root, fonts + qt)),
        "host_qt": ", ".join("`%s`" % p for p in packages(None, qt + ["fonts-liberation2", "fonts-liberation"])),
        "rows": "\n".join(rows),
        "result": "the launcher and the note are drawn the same on the clean system as in the tests." if same
        else "the clean system draws differently; the captures are in %s." % a.shots,
    }
    with open(a.doc, "w") as f:
        f.write(doc)
    sys.stdout.write(doc)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
