#!/usr/bin/env python3
"""The includes between folders are exactly the arrows the architecture page
draws: its table under "### Who includes whom" names, for each folder, the
folders whose headers it may include besides its own. Prints every include
the table does not allow and every arrow of the table that no include makes,
and fails. The Qt side of the layering is the build's own check
(parts_compile_without_qt).

    scripts/check-layering.py [SOURCE_DIR] [--page PAGE]"""

import argparse
import os
import re
import sys

HEADING = "### Who includes whom"
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")
INCLUDE = re.compile(r'^#include "([^"]+)"')
TOP_FOLDERS = ("app", "note", "tray", "winsvc", "platform")
MAIN = "main.cpp"


def arrows_of_page(path):
    """{folder: set of folders it may include}; main.cpp is its own row."""
    arrows, inside = {}, False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                inside = line.strip() == HEADING
                continue
            m = ROW.match(line) if inside else None
            if m and not set(m.group(1)) <= set("-"):
                arrows[m.group(1).rstrip("/")] = {n.rstrip("/") for n in NAME.findall(m.group(2))}
    return arrows


def sources(root):
    """(the folder or main.cpp a source counts as, its path) for every source."""
    if os.path.exists(os.path.join(root, MAIN)):
        yield MAIN, MAIN
    for top in TOP_FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    rel = os.path.relpath(os.path.join(here, name), root)
                    yield os.path.dirname(rel), rel


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--page", default=None)
    args = parser.parse_args()
    page = args.page or os.path.join(args.root, "docs", "architecture.md")
    arrows = arrows_of_page(page)
    if not arrows:
        print("%s: no table under %r" % (page, HEADING))
        return 1
    made, faults = set(), []
    for folder, path in sources(args.root):
        if folder not in arrows:
            faults.append("%s: its folder %s has no row in the page's table" % (path, folder))
            continue
        with open(os.path.join(args.root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = os.path.dirname(m.group(1))
                if target == folder or (folder != MAIN and target == ""):
                    continue
                if target in arrows[folder]:
                    made.add((folder, target))
                else:
                    faults.append("%s:%d: %s   (no arrow %s -> %s)" % (path, number, line.strip(), folder, target))
    for folder in sorted(arrows):
        for target in sorted(arrows[folder]):
            if (folder, target) not in made:
                faults.append("arrow %s -> %s: no include makes it" % (folder, target))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
