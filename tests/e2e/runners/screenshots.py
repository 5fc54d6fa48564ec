#!/usr/bin/env python3
"""The README's pictures, taken from the real program on a test desk (Xvfb,
openbox, tint2 at the bottom, picom): the launcher beside the panel, two
notes, one with its reminder panel open, and the tray menu.

    screenshots.py OUT_DIR      (make screenshots: docs/screenshots)

Each picture is cropped from the screen, stripped of its time stamps and
squeezed with optipng (installed when missing), so that it stays a few tens
of KiB."""

import os
import shutil
import subprocess
import sys
import time

from harness.desk import REPO, Desk
from harness import tray as t
from harness.notes import OPTION1, REMINDERS, NotesTest
from harness.constants import DOUBLE_CLICK_GAP, SCREEN

NOTE_TEXT = ("Water the plants", "Call Sam back")
GAP = 12  # pixels between the two notes


def clamp(rect):
    """A rectangle cut to the screen."""
    x, y, w, h = rect
    x, y = max(0, x), max(0, y)
    return x, y, min(w, SCREEN[0] - x), min(h, SCREEN[1] - y)


def around(*rects, margin=16):
    """The smallest rectangle holding every one of rects, with a margin."""
    left = min(r[0] for r in rects) - margin
    top = min(r[1] for r in rects) - margin
    right = max(r[0] + r[2] for r in rects) + margin
    bottom = max(r[1] + r[3] for r in rects) + margin
    return clamp((left, top, right - left, bottom - top))


def place(d, window, x, y):
    """Moves a window as a person would have dragged it there, and waits until it is there."""
    d.run(["xdotool", "windowmove", str(window), str(x), str(y)])
    d.wait_for(lambda: d.geometry(window)[:2] == (x, y), what="the note moved to %d,%d" % (x, y))


def shoot(d, rect, path):
    """The screen inside rect, once it holds still, as a small PNG at path."""
    t.wait_stable(lambda: d.region(*rect), settle=0.5, timeout=20)
    x, y, w, h = rect
    d.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-strip",
           "-define", "png:exclude-chunks=date,time", path])
    subprocess.run(["optipng", "-quiet", "-o5", "-strip", "all", path], check=True)
    print("%s: %dx%d, %.1f KiB" % (os.path.relpath(path, REPO), w, h, os.path.getsize(path) / 1024))


class Shots(NotesTest):
    """The program on its desk, as NotesTest starts it; not run as a test."""

    def runTest(self):
        pass


def main(out):
    if not shutil.which("optipng"):
        subprocess.run([os.path.join(REPO, "scripts", "install-missing.sh"), "optipng"], check=True)
    os.makedirs(out, exist_ok=True)
    Shots.setUpClass()
    s = Shots()
    try:
        s.setUp()
        d = s.d
        launcher = d.geometry(s.launcher)
        icon = t.wait_docked(d, s.proc.pid, "the icon in the tray")
        panel = d.panel_geometry()
        # The launcher in its corner, the panel's right end with the icon below it.
        shoot(d, around(launcher, (launcher[0], panel[1], launcher[2], panel[3]), icon["geometry"], margin=24),
              os.path.join(out, "launcher.png"))

        # Two notes side by side: one with some text, one with its reminder
        # panel open and "Remind In" chosen (the panel covers its note's text).
        note = s.create_note()
        nx, ny, nw, nh = d.geometry(note)
        d.click(nx + nw // 2, ny + nh // 2)
        d.key("ctrl+a")
        for i, line in enumerate(NOTE_TEXT):
            if i:
                d.key("Return")
            d.type_text(line)
        place(d, note, nx - nw // 2 - GAP, ny)
        second = s.create_note()
        place(d, second, nx + nw // 2 + GAP, ny)
        s.press_title_button(second, REMINDERS)
        d.wait_for(lambda: s.panel_shown(second), 5, what="the reminder panel")
        s.panel_click(second, OPTION1)
        shoot(d, around(d.geometry(note), d.geometry(second), margin=20), os.path.join(out, "notes.png"))

        # The tray menu, opened by the right button on the icon.
        time.sleep(DOUBLE_CLICK_GAP)
        d.click(*t.centre(icon["geometry"]), button=3)
        menu = t.wait_menu(d, s.proc.pid, what="the tray menu\n" + Desk.log(s.proc))
        geometry = t.wait_stable(lambda: d.geometry(menu))
        shoot(d, around(geometry, icon["geometry"], margin=20), os.path.join(out, "tray-menu.png"))
        d.key("Escape")
    finally:
        s.doCleanups()
        Shots.tearDownClass()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: screenshots.py OUT_DIR")
    main(os.path.abspath(sys.argv[1]))
