"""The architecture page's check, on small trees of its own: it passes on a
page that names every file, and fails, saying what, on each kind of
mismatch."""

import contextlib
import io
import os
import runpy
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts",
                      "check-architecture-page.py")
# The script's functions, loaded from its file (its name is no module name).
check = types.SimpleNamespace(**runpy.run_path(SCRIPT))

FILES = ["app/Form1.cpp", "app/Form1.h", "platform/win32/Calls.cpp",
         "platform/win32/Calls.h", "platform/forms/Types.h",
         "platform/forms/native/NoteEditorUndo.cpp"]

PAGE = """# Architecture

| folder | what |
|---|---|
| `app/`, `platform/ghost/` | the layers' table names no file |

## Every file

### `app/`

| file | what it is for |
|---|---|
| `Form1` | the launcher |

### `platform/win32/`

| file | what it is for |
|---|---|
| `Calls` | the calls |

### `platform/forms/`

| file | what it is for |
|---|---|
| `Types.h` | value types, beside `Ghost` in the second column |

### `platform/forms/native/`

| file | what it is for |
|---|---|
| `NoteEditorUndo.cpp` | undo |

## Walks

### `platform/later/`

| file | what |
|---|---|
| `NotAFile` | outside the section: not read |
"""

# (what, files added, files removed, page edits as (old, new), the problems)
CASES = [
    ("every file named", [], [], [], []),
    ("a header and its source by one stem; a file's other half gone",
     [], ["app/Form1.cpp"], [], []),
    ("an editor's leftovers are no files of the tree",
     ["app/.Form1.cpp.swp", "app/Form1.cpp~"], [], [], []),
    ("a new file the page leaves out",
     ["platform/win32/Ewmh.cpp"], [], [],
     ["platform/win32/Ewmh.cpp is not named on the page"]),
    ("a name with an extension is that file alone",
     ["platform/forms/Types.cpp"], [], [],
     ["platform/forms/Types.cpp is not named on the page"]),
    ("a file renamed: the old name and the new file",
     ["platform/win32/WindowCalls.cpp", "platform/win32/WindowCalls.h"],
     ["platform/win32/Calls.cpp", "platform/win32/Calls.h"], [],
     ["`Calls` names no file in platform/win32/",
      "platform/win32/WindowCalls.cpp is not named on the page",
      "platform/win32/WindowCalls.h is not named on the page"]),
    ("the only file of a folder gone",
     [], ["platform/forms/native/NoteEditorUndo.cpp"],
     [], ["`platform/forms/native/` is on the page but holds no file"]),
    ("a name that is no file",
     [], [], [("| `Calls` |", "| `Calls`, `Handles` |")],
     ["`Handles` names no file in platform/win32/"]),
    ("a new folder without a section",
     ["platform/desktop/wayland/Seat.cpp"], [], [],
     ["`platform/desktop/wayland/` has no section on the page (Seat.cpp)"]),
    ("a file under a folder's section is not its subfolder's",
     [], [], [("### `platform/forms/native/`", "### `platform/forms/x/`")],
     ["`platform/forms/native/` has no section on the page "
      "(NoteEditorUndo.cpp)",
      "`platform/forms/x/` is on the page but holds no file"]),
    ("no section at all", [], [], [("## Every file", "## Files")],
     ["the page has no '## Every file' section"]),
]


def run(added, removed, edits):
    with tempfile.TemporaryDirectory() as root:
        for name in FILES + added:
            if name in removed:
                continue
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        page = PAGE
        for old, new in edits:
            assert old in page, old
            page = page.replace(old, new)
        page_path = os.path.join(root, "architecture.md")
        with open(page_path, "w") as f:
            f.write(page)
        return check.problems(root, page_path)


class ArchitecturePageCheck(unittest.TestCase):
    def test_cases(self):
        for what, added, removed, edits, expected in CASES:
            with self.subTest(what):
                self.assertEqual(sorted(run(added, removed, edits)),
                                 sorted(expected))

    def test_exit_status_and_report(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "tray"))
            open(os.path.join(root, "tray", "ShellIcon.cpp"), "w").close()
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "architecture.md"),
                      "w") as f:
                f.write("## Every file\n\n### `tray/`\n\n| `ShellIcon` |\n")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(check.main([root]), 0)
            self.assertEqual(out.getvalue(), "")
            open(os.path.join(root, "tray", "Menu.cpp"), "w").close()
            with contextlib.redirect_stdout(out):
                self.assertEqual(check.main([root]), 1)
            self.assertEqual(out.getvalue(), "docs/architecture.md: "
                             "tray/Menu.cpp is not named on the page\n")


if __name__ == "__main__":
    unittest.main()
