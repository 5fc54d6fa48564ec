#!/usr/bin/env python3
"""scripts/check-layering.py on small trees against a small page: what it
must report and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-layering.py")

PAGE = """# A page

### Who includes whom

| folder | includes |
|---|---|
| `main.cpp` | `app/` |
| `app/` | `platform/forms/` |
| `platform/forms/` | |

### Next
| `note/` | `app/` |
"""

# (files of the tree, what the report holds, or None when it must pass)
CASES = [
    ("the arrows as drawn",
     {"main.cpp": '#include "app/Form1.h"\n', "app/Form1.h": '#include "platform/forms/Form.h"\n',
      "platform/forms/Form.h": '#include "platform/forms/Control.h"\n#include <QWidget>\n'}, None),
    ("an include against the arrows",
     {"main.cpp": '#include "app/Form1.h"\n', "app/Form1.h": '#include "platform/forms/Form.h"\n',
      "platform/forms/Form.h": '#include "app/Form1.h"\n'},
     'platform/forms/Form.h:1: #include "app/Form1.h"   (no arrow platform/forms -> app)'),
    ("an arrow no include makes",
     {"main.cpp": '#include "app/Form1.h"\n', "app/Form1.h": "int a;\n"},
     "arrow app -> platform/forms: no include makes it"),
    ("a folder the table leaves out (a row after the table does not count)",
     {"main.cpp": '#include "app/Form1.h"\n', "app/Form1.h": '#include "platform/forms/Form.h"\n',
      "note/Form2.h": '#include "app/Form1.h"\n'},
     "note/Form2.h: its folder note has no row in the page's table"),
]


class CheckLayering(unittest.TestCase):
    def test_cases(self):
        for what, files, reported in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "docs"))
                with open(os.path.join(root, "docs", "architecture.md"), "w", encoding="utf-8") as f:
                    f.write(PAGE)
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write(text)
                run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
                self.assertEqual(run.stderr, "")
                if reported is None:
                    self.assertEqual((run.returncode, run.stdout), (0, ""))
                else:
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(reported, run.stdout.splitlines())


if __name__ == "__main__":
    unittest.main()
