"""The format check (scripts/format.sh --check) on small trees of its own: it
passes on a formatted tree, names each file that differs and only those, and
never reports success when clang-format could not run."""

import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
FOLDERS = ["app", "note", "tray", "winsvc", "platform", "tests", "bench"]

FORMATTED = "int Twice(int x) { return 2 * x; }\n"
UNFORMATTED = "int  Twice( int x ){\nreturn 2*x;}\n"


class FormatCheckTest(unittest.TestCase):
    def setUp(self):
        self.tree = self.make_tree()

    def make_tree(self):
        self.tree = tempfile.mkdtemp(prefix="format-check-")
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copy(os.path.join(TOP, ".clang-format"), self.tree)
        os.mkdir(os.path.join(self.tree, "scripts"))
        for script in ["format.sh", "clang-tool.sh", "fuzz-clang.sh"]:
            shutil.copy(os.path.join(TOP, "scripts", script), os.path.join(self.tree, "scripts"))
        for folder in FOLDERS:
            os.mkdir(os.path.join(self.tree, folder))
        self.write("main.cpp", FORMATTED)
        self.write("platform/forms/Twice.h", FORMATTED)
        return self.tree

    def write(self, path, text, mode=0o644):
        full = os.path.join(self.tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
        os.chmod(full, mode)

    def read(self, path):
        with open(os.path.join(self.tree, path)) as f:
            return f.read()

    def run_format(self, *args):
        return subprocess.run([os.path.join(self.tree, "scripts", "format.sh"), *args, self.tree],
                              capture_output=True, text=True, timeout=120)

    def test_differing_files_are_named_and_only_they(self):
        cases = [
            ("a formatted tree", [], []),
            ("one file at the top", ["main.cpp"], ["main.cpp"]),
            ("a header deep in a folder", ["platform/forms/Twice.h"], ["platform/forms/Twice.h"]),
            ("a test and a bench file", ["tests/unit/ATest.cpp", "bench/b.cpp"],
             ["bench/b.cpp", "tests/unit/ATest.cpp"]),
        ]
        for what, unformatted, named in cases:
            with self.subTest(what):
                self.make_tree()
                for path in unformatted:
                    self.write(path, UNFORMATTED)
                self.write("note/Clean.cpp", FORMATTED)
                result = self.run_format("--check")
                listed = sorted(line.strip() for line in result.stderr.splitlines() if line.startswith("  "))
                self.assertEqual(listed, named, result.stderr)
                self.assertEqual(result.returncode, 1 if named else 0, result.stderr)

    def test_make_format_leaves_a_tree_the_check_passes(self):
        self.write("app/Form1.cpp", UNFORMATTED)
        self.assertEqual(self.run_format().returncode, 0)
        self.assertEqual(self.read("app/Form1.cpp"), FORMATTED)
        self.assertEqual(self.run_format("--check").returncode, 0)

    def test_a_configuration_it_cannot_read_fails(self):
        self.write(".clang-format", "BasedOnStyle: NoSuchStyle\n")
        result = self.run_format("--check")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("failed", result.stderr)
        self.assertNotIn("formatted as", result.stdout)

    def test_a_missing_clang_format_is_named(self):
        self.write("scripts/fuzz-clang.sh", "#!/bin/sh\necho 999\n", 0o755)
        result = self.run_format("--check")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("clang-format-999", result.stderr)


if __name__ == "__main__":
    unittest.main()
