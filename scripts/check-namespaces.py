#!/usr/bin/env python3
"""The namespaces of the platform layer follow its folders: what a file under
platform/ declares sits in the namespace of its folder's path there
(platform/forms/native: forms::native) or in one nested in it
(desktop::qt::sway). A block that only names a class of another namespace
(namespace desktop { class Desktop; }) declares nothing of its own and may
open any namespace. Prints each block that breaks this and fails.
    scripts/check-namespaces.py [SOURCE_DIR]
"""
import os
import re
import sys

# Comments, literals and preprocessor lines hold no declarations; the rest is
# read as namespace openings, braces and the text between them.
IGNORED = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
    r"'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:\\\n|[^\n])*",
    re.S | re.M,
)
TOKEN = re.compile(r"\bnamespace\b\s*([A-Za-z_][\w:]*)?\s*\{|[{}]")
FORWARD = re.compile(r"\b(?:class|struct)\s+[A-Za-z_]\w*\s*;")


def blanked(source):
    return IGNORED.sub(lambda m: " " if m.group(0).startswith("/*") else "", source)


def blocks(source):
    """(namespace, declares something) for each namespace block, innermost first."""
    found = []
    stack = []  # [name, own text] for namespaces, None for any other brace
    at = 0

    def own(text):
        for entry in reversed(stack):
            if entry is not None:
                entry[1].append(text)
                return

    for m in TOKEN.finditer(source):
        own(source[at:m.start()])
        at = m.end()
        if m.group(0).startswith("namespace"):
            outer = next((e[0] for e in reversed(stack) if e is not None), "")
            name = m.group(1)
            full = "::".join(p for p in (outer, name) if p) if name else outer
            stack.append([full, []])
        elif m.group(0) == "{":
            own("{")
            stack.append(None)
        elif stack:
            entry = stack.pop()
            if entry is None:
                own("}")
            else:
                text = FORWARD.sub("", "".join(entry[1]))
                found.append((entry[0], bool(text.strip(" \t\n;"))))
    return found


def problems(root):
    platform = os.path.join(root, "platform")
    for folder, _, files in sorted(os.walk(platform)):
        expected = "::".join(os.path.relpath(folder, platform).split(os.sep))
        if expected == ".":
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                source = blanked(f.read())
            for namespace, declares in blocks(source):
                inside = namespace == expected or namespace.startswith(expected + "::")
                if declares and not inside:
                    yield "%s: declares in namespace %s, not %s" % (
                        os.path.relpath(path, root), namespace or "(global)", expected)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(dict.fromkeys(problems(root)))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
