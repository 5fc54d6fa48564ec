#!/usr/bin/env python3
"""The real program's command line, with and without a display: help and the
version need none, a wrong argument is refused, and no display is said in one
line, never with an abort."""

import os
import subprocess
import unittest


def program():
    path = os.environ.get("NIMBET_BIN") or os.path.join(os.environ.get("NIMBET_BUILD", "build"), "nimbet-note")
    if not os.access(path, os.X_OK):
        raise unittest.SkipTest("nimbet-note is not built; set NIMBET_BIN")
    return path


def free_display():
    n = 990
    while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        n += 1
    return ":%d" % n


class CommandLineTest(unittest.TestCase):
    def test_cases(self):
        nowhere = free_display()
        # (arguments, environment, status, standard output, standard error), both as patterns of the whole text
        cases = [
            (["--help"], {}, 0, r"Usage: nimbet-note \[--new-note \| --quit \| --help \| --version\]\n(.*\n)+", r""),
            (["-h"], {"DISPLAY": nowhere}, 0, r"Usage: nimbet-note .*\n(.*\n)+", r""),
            (["--version"], {}, 0, r"nimbet-note \d+(\.\d+)+\n", r""),
            (["--bogus"], {}, 2, r"",
             r"nimbet-note: unknown option '--bogus'\nTry 'nimbet-note --help' for more information\.\n"),
            (["notes.txt"], {"DISPLAY": nowhere}, 2, r"", r"nimbet-note: unexpected argument 'notes.txt'\n.*\n"),
            ([], {}, 1, r"", r"nimbet-note: no X display: DISPLAY is not set\n"),
            ([], {"WAYLAND_DISPLAY": "wayland-0"}, 1, r"", r"nimbet-note: no X display: DISPLAY is not set\n"),
            ([], {"DISPLAY": nowhere}, 1, r"", r"nimbet-note: cannot open display '%s'\n" % nowhere),
            # Asking the running program needs its display too.
            (["--quit"], {}, 1, r"", r"nimbet-note: no X display: DISPLAY is not set\n"),
            (["--new-note"], {"DISPLAY": nowhere}, 1, r"", r"nimbet-note: cannot open display '%s'\n" % nowhere),
            (["--new-note", "--quit"], {}, 2, r"",
             r"nimbet-note: '--new-note' and '--quit' cannot be given together\n.*\n"),
            (["-session"], {}, 2, r"", r"nimbet-note: option '-session' needs a session id\n.*\n"),
        ]
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        for args, env, status, out, err in cases:
            with self.subTest(args=args, env=env):
                r = subprocess.run([program()] + args, env=dict(base, **env), capture_output=True,
                                   text=True, timeout=20, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertRegex(r.stdout, "^%s$" % out if out else "^$")
                self.assertRegex(r.stderr, "^%s$" % err if err else "^$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
