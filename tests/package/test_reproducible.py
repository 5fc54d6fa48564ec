#!/usr/bin/env python3
"""The package built twice from the same sources, in two folders of different
names, as make deb builds it (no tests, no test libraries): the two
packages are the same bytes, and every time in them is the last commit's.

    test_reproducible.py SOURCE_DIR WORK_DIR

WORK_DIR holds the two builds, each started from nothing and without a
compiler cache."""

import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
WORK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
JOBS = os.environ.get("JOBS", "2")
# Two folders of different names, the build path must reach nothing. (Of one
# depth: moc includes each header by a path relative to the build folder.)
FOLDERS = ("first", "second-build")


def run(cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=1500, **kw)
    if r.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (
            " ".join(cmd), r.returncode, r.stdout[-4000:], r.stderr[-4000:]))
    return r.stdout


def build(folder):
    """Configures and builds in WORK/folder, from nothing."""
    path = os.path.join(WORK, folder)
    # From nothing: objects left by an earlier run, built another way, would stay.
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    # No compiler cache: it may hand back an object built with other path maps.
    os.environ["CCACHE_DISABLE"] = "1"
    # The package needs none of the tests' libraries: they are taken away here.
    run(["cmake", "-S", SOURCE, "-B", path, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
         "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON"])
    run(["cmake", "--build", path, "-j" + JOBS])


def pack(folder):
    """The package of the build in WORK/folder; the path of its .deb."""
    build = os.path.join(WORK, folder)
    for old in os.listdir(build):
        if old.endswith(".deb"):
            os.remove(os.path.join(build, old))
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    run(["cpack", "-G", "DEB"], cwd=build, env=env)
    debs = [f for f in os.listdir(build) if f.endswith(".deb")]
    if len(debs) != 1:
        raise AssertionError("cpack made %s in %s" % (debs, build))
    return os.path.join(build, debs[0])


def ar_members(path):
    """(name, mtime, bytes) of each member of a .deb (an ar archive)."""
    members = []
    with open(path, "rb") as f:
        assert f.read(8) == b"!<arch>\n", path
        while True:
            header = f.read(60)
            if len(header) < 60:
                return members
            size = int(header[48:58])
            members.append((header[:16].decode().strip().rstrip("/"), int(header[16:28]), f.read(size)))
            if size % 2:
                f.read(1)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


class ReproducibleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not SOURCE or not WORK:
            raise AssertionError("usage: test_reproducible.py SOURCE_DIR WORK_DIR")
        for tool in ("cmake", "cpack", "git", "dpkg-deb"):
            if not shutil.which(tool):
                raise unittest.SkipTest("%s is not installed (scripts/install-deps.sh installs it)" % tool)
        for folder in FOLDERS:
            build(folder)
        # Both packed at the end, one right after the other, from the same commit.
        cls.debs = [pack(f) for f in FOLDERS]
        cls.epoch = int(run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"]).strip())

    def test_two_builds_give_the_same_bytes(self):
        first, second = (read(d) for d in self.debs)
        if first == second:
            return
        # Where they differ: the archive's members, then the files inside them.
        differ = []
        for (name, _, a), (_, _, b) in zip(ar_members(self.debs[0]), ar_members(self.debs[1])):
            if a != b:
                differ.append(name)
        roots = []
        for deb, folder in zip(self.debs, FOLDERS):
            root = os.path.join(WORK, folder, "unpacked")
            shutil.rmtree(root, ignore_errors=True)
            run(["dpkg-deb", "-R", deb, root])
            roots.append(root)
        for dirpath, _, files in os.walk(roots[0]):
            for name in files:
                a = os.path.join(dirpath, name)
                b = os.path.join(roots[1], os.path.relpath(a, roots[0]))
                if not os.path.exists(b) or digest(read(a)) != digest(read(b)):
                    differ.append(os.path.relpath(a, roots[0]))
        self.fail("the two packages differ: %s" % differ)

    def test_every_time_is_the_last_commits(self):
        deb = self.debs[0]
        self.assertEqual({m for _, m, _ in ar_members(deb)}, {self.epoch})
        for member in ("control.tar", "data.tar"):
            with self.subTest(member):
                tar = subprocess.run(["dpkg-deb", "--ctrl-tarfile" if member == "control.tar" else "--fsys-tarfile",
                                      deb], capture_output=True, check=True).stdout
                path = os.path.join(WORK, member)
                with open(path, "wb") as f:
                    f.write(tar)
                with tarfile.open(path) as t:
                    entries = t.getmembers()
                self.assertTrue(entries)
                self.assertEqual({e.name: e.mtime for e in entries if e.mtime != self.epoch}, {})
                self.assertEqual({(e.uid, e.gid) for e in entries}, {(0, 0)})
                if member == "data.tar":
                    # The files in name order, whatever order the file system lists them in.
                    names = [e.name for e in entries]
                    self.assertEqual(names, sorted(names))


if __name__ == "__main__":
    unittest.main(verbosity=2)
