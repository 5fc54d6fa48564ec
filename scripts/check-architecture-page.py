#!/usr/bin/env python3
"""The architecture page names every file of the program's folders, and
names nothing that is gone.

    scripts/check-architecture-page.py [SOURCE_DIR] [--page PAGE]

The page's "## Every file" section has one "### `FOLDER/`" heading per
folder, each with a table whose first column names that folder's files: a
name with an extension is that file, a name without one is every file of
that stem (a header and its source). Every folder that holds files under
app/, note/, tray/, winsvc/ and platform/ must have its heading; prints each
file the page leaves out and each name or folder that is not there, and
fails."""

import argparse
import os
import re
import sys

TOP_FOLDERS = ("app", "note", "tray", "winsvc", "platform")
SECTION = "## Every file"
FOLDER_HEADING = re.compile(r"^### `([^`]+)/`\s*$")
NAME = re.compile(r"`([^`]+)`")


def is_kept(name):
    """A file of the tree, not an editor's leftover."""
    return not name.startswith(".") and not name.endswith("~")


def folders_with_files(root):
    """{folder relative to root: [its files]} for each folder with files."""
    found = {}
    for top in TOP_FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            kept = sorted(f for f in files if is_kept(f))
            if kept:
                found[os.path.relpath(here, root)] = kept
    return found


def named_on_page(text):
    """{folder: [names]} from the section, and its problems."""
    lines = text.splitlines()
    try:
        start = lines.index(SECTION) + 1
    except ValueError:
        return {}, ["the page has no %r section" % SECTION]
    named, folder = {}, None
    for line in lines[start:]:
        if line.startswith("## "):
            break
        heading = FOLDER_HEADING.match(line)
        if heading:
            folder = os.path.normpath(heading.group(1))
            named.setdefault(folder, [])
        elif folder and line.startswith("|"):
            first = line.split("|")[1]
            named[folder] += NAME.findall(first)
    return named, []


def covers(name, filename):
    if "." in name:
        return filename == name
    return filename.split(".", 1)[0] == name


def problems(root, page):
    with open(page, encoding="utf-8") as f:
        named, found = named_on_page(f.read())
    if found:
        return found
    tree = folders_with_files(root)
    for folder in sorted(set(named) - set(tree)):
        found.append("`%s/` is on the page but holds no file" % folder)
    for folder, files in sorted(tree.items()):
        names = named.get(folder)
        if names is None:
            found.append("`%s/` has no section on the page (%s)"
                         % (folder, ", ".join(files)))
            continue
        for name in names:
            if not any(covers(name, f) for f in files):
                found.append("`%s` names no file in %s/" % (name, folder))
        for f in files:
            if not any(covers(name, f) for name in names):
                found.append("%s/%s is not named on the page" % (folder, f))
    return found


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.dirname(here))
    parser.add_argument("--page", help="default: ROOT/docs/architecture.md")
    args = parser.parse_args(argv)
    page = args.page or os.path.join(args.root, "docs", "architecture.md")
    found = problems(args.root, page)
    for p in found:
        print("%s: %s" % (os.path.relpath(page, args.root), p))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
