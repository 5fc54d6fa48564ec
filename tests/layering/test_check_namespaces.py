#!/usr/bin/env python3
"""scripts/check-namespaces.py on small trees of one file each: what it must
report and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-namespaces.py")

# (file under the tree, its text, the namespace reported or None)
CASES = [
    ("platform/errors/Errors.h", "namespace errors {\nint x;\n}\n", None),
    ("platform/desktop/qt/SwayIpc.h",
     "namespace desktop::qt::sway {\nbool running();\n}\n", None),
    ("platform/desktop/qt/Nested.cpp",
     "namespace desktop {\nnamespace qt {\nvoid f() { if (1) { } }\n}\n}\n", None),
    ("platform/forms/Runtime.h",
     "namespace desktop {\nclass Desktop;\n}\nnamespace forms {\nclass Runtime {};\n}\n", None),
    ("platform/forms/Form.h",
     "namespace forms {\nnamespace native {\nclass FormWindow;\n}\n}\n", None),
    ("platform/forms/Quoted.cpp",
     "// namespace desktop { int a; }\nnamespace forms {\n"
     "const char* s = \"namespace desktop { int\";\nconst char c = '{';\n}\n", None),
    ("platform/forms/native/Hidden.cpp",
     "namespace forms::native {\nnamespace {\nint a;\n}\n}\n", None),
    ("platform/forms/native/Native.h", "namespace forms {\nvoid f();\n}\n", "forms"),
    ("platform/desktop/qt/Ewmh.cpp",
     "namespace desktop::ewmh {\nvoid f() {}\n}\n", "desktop::ewmh"),
    ("platform/desktop/qt/Near.h", "namespace desktop::qtx {\nint a;\n}\n", "desktop::qtx"),
    ("platform/desktop/fake/Fake.h",
     "namespace desktop {\nclass Desktop;\nint z;\n}\n", "desktop"),
    ("platform/forms/native/After.h",
     "namespace forms {\nnamespace native {\nint a;\n}\nint b;\n}\n", "forms"),
    ("platform/win32/Loose.cpp", "namespace {\nint helper() { return 1; }\n}\n", "(global)"),
]


class CheckNamespaces(unittest.TestCase):
    def test_cases(self):
        for path, text, reported in CASES:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
                run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
                self.assertEqual(run.stderr, "")
                if reported is None:
                    self.assertEqual((run.returncode, run.stdout), (0, ""))
                else:
                    self.assertEqual(run.returncode, 1)
                    self.assertIn("%s: declares in namespace %s," % (path, reported), run.stdout)


if __name__ == "__main__":
    unittest.main()
