#!/usr/bin/env python3
"""The captions of the launcher and of a note with no fonts but the ones the
package depends on, as on a clean system: each set of fonts offered alone
through a private fontconfig configuration, then caption_fit reports whether
every caption is drawn whole in its box.

    test_caption_fonts.py CAPTION_FIT "fonts-a | fonts-b"

DejaVu alone, what a clean system has without the dependency, must cut the
launcher's first label: that shows the check sees what a user would."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

FIT = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
DEPENDS = sys.argv.pop(1) if len(sys.argv) > 1 else ""
# What fontconfig itself brings onto a clean system (fontconfig-config's first choice).
BASE = "fonts-dejavu-core"
FONT_SUFFIXES = (".ttf", ".otf", ".ttc", ".pfb")


def installed(package):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
    return r.returncode == 0 and "install ok installed" in r.stdout


def font_dirs(package, seen=()):
    """The folders that hold the font files the package brings: its own, or,
    where it holds none (a transitional package, as Debian 13's
    fonts-liberation2), those of the installed font packages it depends on."""
    listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=True).stdout
    dirs = {os.path.dirname(p) for p in listing.split() if p.endswith(FONT_SUFFIXES) and os.path.isfile(p)}
    if not dirs:
        depends = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", package],
                                 capture_output=True, text=True, check=True).stdout
        for entry in depends.split(","):
            for name in alternatives(entry):
                name = name.split(":")[0]
                if name.startswith("fonts-") and name not in seen and name != package and installed(name):
                    dirs.update(font_dirs(name, seen + (package,)))
                    break
    return sorted(dirs)


def alternatives(depends):
    return [a.split("(")[0].strip() for a in depends.split("|") if a.strip()]


class CaptionFontsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not FIT or not os.access(FIT, os.X_OK):
            raise AssertionError("usage: test_caption_fonts.py CAPTION_FIT DEPENDS")
        cls.tmp = tempfile.mkdtemp(prefix="nimbet-fonts.")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def captions(self, packages):
        """caption_fit's report with only these packages' fonts: {control: (fits, family, line)}."""
        dirs = [d for p in packages for d in font_dirs(p)]
        self.assertTrue(dirs, "no font files in %s" % packages)
        home = tempfile.mkdtemp(dir=self.tmp)
        conf = os.path.join(home, "fonts.conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n')
            for d in dirs:
                f.write("  <dir>%s</dir>\n" % d)
            # The system's rules (the aliases that map "Arial" to a metric twin), none of its folders.
            f.write('  <cachedir>%s/cache</cachedir>\n  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n'
                    "</fontconfig>\n" % home)
        env = dict(os.environ, FONTCONFIG_FILE=conf, HOME=home, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home,
                   XDG_CACHE_HOME=home, QT_QPA_PLATFORM="offscreen")
        env.pop("FONTCONFIG_PATH", None)
        r = subprocess.run([FIT], capture_output=True, text=True, env=env, timeout=120)
        report = {}
        for line in r.stdout.splitlines():
            words = line.split()
            report[words[1]] = (words[2] == "fits", line.split('"')[1], line)
        self.assertTrue(report, "caption_fit printed nothing (%d): %s" % (r.returncode, r.stderr))
        self.assertEqual(r.returncode, 0 if all(fits for fits, _, _ in report.values()) else 1, r.stdout)
        return report

    def test_the_package_fonts_draw_every_caption_whole(self):
        choices = alternatives(DEPENDS)
        self.assertTrue(choices, "the package names no font")
        self.assertTrue(any(installed(p) for p in choices),
                        "none of %s is installed (scripts/install-deps.sh installs them)" % DEPENDS)
        for package in choices:
            # Alone, and beside the fonts a clean system has anyway.
            for packages in ([package], [package, BASE]):
                with self.subTest(fonts=packages):
                    if not all(installed(p) for p in packages):
                        self.skipTest("%s is not installed" % packages)
                    report = self.captions(packages)
                    self.assertEqual([line for fits, _, line in report.values() if not fits], [])
                    self.assertEqual({family for _, family, _ in report.values()}, {"Liberation Sans"},
                                     "\n".join(line for _, _, line in report.values()))

    def test_dejavu_alone_cuts_the_first_label(self):
        if not installed(BASE):
            self.skipTest("%s is not installed" % BASE)
        report = self.captions([BASE])
        fits, family, line = report["Label1"]
        self.assertEqual(family, "DejaVu Sans", line)
        self.assertFalse(fits, line)


if __name__ == "__main__":
    unittest.main(verbosity=2)
