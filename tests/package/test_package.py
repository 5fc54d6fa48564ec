#!/usr/bin/env python3
"""The Debian package as a user installs it: built by CPack from the build
folder, then checked by lintian, desktop-file-validate and appstreamcli, its
contents, its dependencies and the hardening of its program.

    test_package.py BUILD_DIR"""

import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BUILD = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.environ.get("NIMBET_BUILD", "build"))
ID = "io.nimbet.nimbetnote"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
CONTENTS = [
    "./usr/bin/nimbet-note",
    "./usr/share/applications/%s.desktop" % ID,
    "./usr/share/metainfo/%s.metainfo.xml" % ID,
    "./usr/share/icons/hicolor/scalable/apps/nimbet-note.svg",
    "./usr/share/doc/nimbet-note/copyright",
    "./usr/share/doc/nimbet-note/changelog.gz",
    "./usr/share/man/man1/nimbet-note.1.gz",
] + ["./usr/share/icons/hicolor/%dx%d/apps/nimbet-note.png" % (s, s) for s in SIZES]
# lintian's informational tags for a binary built without Debian's hardening flags.
# (hardening-no-fortify-functions is left out: lintian also gives it where every
# call is one the compiler proved safe, so it says nothing of the flags.)
HARDENING_TAGS = ("hardening-no-bindnow", "hardening-no-relro", "hardening-no-pie")


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=600, **kw)


def need(tool):
    """The tool's path; the check is skipped, saying so, where it is not installed."""
    path = shutil.which(tool)
    if not path:
        raise unittest.SkipTest("%s is not installed (scripts/install-deps.sh installs it)" % tool)
    return path


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        need("cpack")
        need("dpkg-deb")
        cls.tmp = tempfile.mkdtemp(prefix="nimbet-deb.")
        r = run(["cpack", "-G", "DEB", "-B", cls.tmp], cwd=BUILD)
        debs = [f for f in os.listdir(cls.tmp) if f.endswith(".deb")]
        if r.returncode != 0 or len(debs) != 1:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise AssertionError("cpack failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
        cls.deb = os.path.join(cls.tmp, debs[0])
        cls.root = os.path.join(cls.tmp, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def version(self):
        return run([os.path.join(BUILD, "nimbet-note"), "--version"]).stdout.split()[-1]

    def test_contents_and_fields(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        files = {line.split()[-1] for line in listing.splitlines() if line.startswith("-")}
        for path in CONTENTS:
            self.assertIn(path, files, listing)
        self.assertEqual(self.field("Package"), "nimbet-note")
        self.assertEqual(self.field("Version"), self.version())
        # Found by dpkg-shlibdeps from the program's libraries, under the names
        # this release gives them: Debian 13's Qt is libqt6core6t64, which
        # provides libqt6core6, so each library is named or provided.
        depends = self.field("Depends")
        named = self.named_or_provided(depends)
        for lib in ("libc6", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libxcb1"):
            self.assertIn(lib, named, depends)
        # The captions' face, Liberation Sans ("Arial" and the default font): either package of it.
        self.assertRegex(depends, r"(^|, )fonts-liberation2 \| fonts-liberation(,|$)", depends)
        # Tied to the one Qt release its accessibility bridge was built against,
        # by the name that Qt provides for it (which Debian 13 renamed).
        qt = run(["dpkg-query", "-W", "-f=${Provides}\n", "libqt6core6t64", "libqt6core6"]).stdout
        abi = re.findall(r"qt6-base(?:-private)?-abi \(= [^)]+\)", qt)
        self.assertTrue(abi, "the installed Qt provides no ABI name: " + qt)
        self.assertIn(abi[0], [entry.strip() for entry in depends.split(",")], depends)
        for size in SIZES:
            png = os.path.join(self.root, "usr/share/icons/hicolor/%dx%d/apps/nimbet-note.png" % (size, size))
            r = run(["file", png]) if shutil.which("file") else None
            if r:
                self.assertIn("%d x %d" % (size, size), r.stdout)

    @staticmethod
    def named_or_provided(depends):
        """The packages a Depends field names, and what the installed ones provide."""
        names = {re.split(r"[\s(:]", alt.strip())[0] for entry in depends.split(",") for alt in entry.split("|")}
        names.discard("")
        provided = set(names)
        for name in names:
            r = run(["dpkg-query", "-W", "-f", "${Provides}", name])
            if r.returncode == 0:
                provided |= {re.split(r"[\s(:]", p.strip())[0] for p in r.stdout.split(",") if p.strip()}
        return provided

    def test_apt_resolves_the_dependencies(self):
        # What apt makes of the package here: every dependency met by what the
        # release has, nothing to remove.
        need("apt-get")
        r = run(["apt-get", "install", "--simulate", "--no-install-recommends", "-o", "Debug::NoLocking=1", self.deb])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertRegex(r.stdout, r"(?m)^Inst nimbet-note |^nimbet-note is already the newest version", r.stdout)
        self.assertNotRegex(r.stdout, r"(?m)^Remv ", r.stdout)

    def test_one_version_everywhere(self):
        version = self.version()
        with gzip.open(os.path.join(self.root, "usr/share/doc/nimbet-note/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("nimbet-note (%s) " % version))
        meta = ET.parse(os.path.join(self.root, "usr/share/metainfo/%s.metainfo.xml" % ID)).getroot()
        release = meta.find("releases/release")
        self.assertEqual(release.get("version"), version)
        self.assertRegex(release.get("date"), r"^\d{4}-\d{2}-\d{2}$")
        self.assertEqual(meta.findtext("id"), ID)
        self.assertEqual(meta.findtext("project_license"), "MIT")
        self.assertEqual(meta.findtext("launchable"), ID + ".desktop")
        self.assertEqual(meta.findtext("developer/name"), "The Nimbet Note ++ authors")
        self.assertRegex(meta.findtext("url[@type='homepage']"), r"^https://")
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/nimbet-note.1.gz"), "rt") as f:
            self.assertIn('"nimbet-note %s"' % version, f.readline())

    def test_program_is_hardened(self):
        need("readelf")
        program = os.path.join(self.root, "usr/bin/nimbet-note")
        header = run(["readelf", "-h", "-l", "-d", "--dyn-syms", "-W", program]).stdout
        self.assertRegex(header, r"Type:\s+DYN", "position-independent")
        self.assertIn("GNU_RELRO", header)
        self.assertRegex(header, r"\(FLAGS_1\).*\bNOW\b|\(BIND_NOW\)", "bound now")
        self.assertIn("__stack_chk_fail", header)
        # Fortified functions: every compiler run of the build asked for them.
        with open(os.path.join(BUILD, "compile_commands.json")) as f:
            commands = [c["command"] for c in json.load(f)]
        self.assertTrue(commands)
        self.assertEqual([c for c in commands if "-D_FORTIFY_SOURCE=2" not in c], [])

    def test_lintian_finds_nothing(self):
        need("lintian")
        r = run(["lintian", "--display-info", "--no-tag-display-limit", self.deb])
        lines = [line for line in r.stdout.splitlines() if line.strip()]
        faults = [line for line in lines if re.match(r"^[EW]: ", line) or any(t in line for t in HARDENING_TAGS)]
        self.assertEqual(faults, [], r.stdout + r.stderr)
        self.assertNotIn("lintian: error", r.stderr)

    def test_desktop_entry_is_valid(self):
        need("desktop-file-validate")
        r = run(["desktop-file-validate", os.path.join(self.root, "usr/share/applications/%s.desktop" % ID)])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_desktop_entry_actions(self):
        """The actions that docks and menus show on a right click of the
        program's icon: each runs the program with its request."""
        groups, group = {}, None
        with open(os.path.join(self.root, "usr/share/applications/%s.desktop" % ID), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = groups.setdefault(line[1:-1], {})
                elif "=" in line and group is not None:
                    key, _, value = line.partition("=")
                    group[key] = value
        entry = groups["Desktop Entry"]
        self.assertEqual(entry["Actions"], "new-note;exit;")
        actions = {name: groups.get("Desktop Action " + name) for name in ("new-note", "exit")}
        self.assertEqual(actions, {
            "new-note": {"Name": "New Note", "Exec": "nimbet-note --new-note"},
            "exit": {"Name": "Exit", "Exec": "nimbet-note --quit"},
        })
        # What each action asks for is an option the program itself takes.
        help_text = run([os.path.join(self.root, "usr/bin/nimbet-note"), "--help"]).stdout
        for action in actions.values():
            self.assertIn(" %s " % action["Exec"].split()[1], help_text)

    def test_appstream_metadata_is_valid(self):
        need("appstreamcli")
        # AppStream 1.0 names the developer with <developer> in place of the
        # <developer_name> it now calls deprecated; the validators before 1.0
        # (Debian 12's 0.16) do not know that tag yet, and note it.
        version = re.search(r"(\d+)\.(\d+)", run(["appstreamcli", "--version"]).stdout)
        before_1_0 = bool(version) and int(version.group(1)) < 1
        unknown_tag = re.compile(r"^\s*I: %s:\d+: unknown-tag developer$" % re.escape(ID))
        for cmd in (["validate", "--no-net", "--pedantic",
                     os.path.join(self.root, "usr/share/metainfo/%s.metainfo.xml" % ID)],
                    ["validate-tree", "--no-net", "--pedantic", self.root]):
            with self.subTest(cmd[0]):
                r = run(["appstreamcli"] + cmd)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                issues = [line for line in r.stdout.splitlines() if re.match(r"^\s*[EWIP]: ", line)
                          and not (before_1_0 and unknown_tag.match(line))]
                self.assertEqual(issues, [], r.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
