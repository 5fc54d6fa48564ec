#!/usr/bin/env python3
"""make screenshots on a real desk: the README's three pictures come out as
small PNG files without time stamps, and each shows what it is meant to."""

import os
import shutil
import subprocess
import tempfile
import unittest
from collections import Counter

from harness import desk
from harness.constants import BACK_COLOUR, LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE, blend
from runners import screenshots

PICTURES = ("launcher.png", "notes.png", "tray-menu.png")
SMALL = 64 * 1024  # bytes: a picture in the repository stays a few tens of KiB


def chunks(path):
    """The PNG chunk types of a file, in order."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    out, at = [], 8
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        out.append(data[at + 4:at + 8].decode("latin-1"))
        at += 12 + length
    return out


def pixels(path):
    """(width, height, Counter of (r, g, b))."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    w, h = map(int, size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, Counter(tuple(raw[i:i + 3]) for i in range(0, len(raw), 3))


class Screenshots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        desk.program_path()
        cls.out = tempfile.mkdtemp(prefix="nimbet-shots.")
        screenshots.main(cls.out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def test_small_pngs_without_time_stamps(self):
        for name in PICTURES:
            with self.subTest(name):
                path = os.path.join(self.out, name)
                self.assertLess(os.path.getsize(path), SMALL)
                self.assertEqual([c for c in chunks(path) if c in ("tIME", "tEXt", "zTXt", "iTXt")], [])

    def test_each_shows_its_subject(self):
        w, h, colours = pixels(os.path.join(self.out, "launcher.png"))
        # The whole launcher, and more: the panel below it.
        self.assertGreater(h, LAUNCHER_SIZE[1])
        self.assertGreater(colours[LAUNCHER_BLUE], LAUNCHER_SIZE[0] * LAUNCHER_SIZE[1] * 0.6)

        w, h, colours = pixels(os.path.join(self.out, "notes.png"))
        # Two notes side by side, in their colour blended over the desktop.
        self.assertGreater(w, 2 * NOTE_SIZE[0])
        note = blend(BACK_COLOUR)
        self.assertGreater(sum(n for c, n in colours.items() if desk.Desk.colour_near(c, note, 2)),
                           NOTE_SIZE[0] * NOTE_SIZE[1] * 0.6)

        w, h, colours = pixels(os.path.join(self.out, "tray-menu.png"))
        # The menu: a light surface larger than the icon, above the panel.
        light = sum(n for c, n in colours.items() if sum(c) > 3 * 220)
        self.assertGreater(light, 60 * 60, colours.most_common(5))


if __name__ == "__main__":
    unittest.main(verbosity=2)
