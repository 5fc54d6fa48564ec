#!/usr/bin/env python3
"""The second tries of a ctest run made with --repeat until-pass:N, read from
its log (Testing/Temporary/LastTest.log), so that a test that fails one time in
a few is named, not hidden by the try that passed.

    ctest-retries.py BUILD_DIR [--what WHAT] >> FILE   a line for each test run more than once
    ctest-retries.py --report FILE                     what FILE holds, and how many

A line: WHAT, the test's name, "passed at try 2" or "failed every try (2)",
and what the first failed try said last (its assertion, or its last line)."""

import argparse
import os
import re
import sys

HEADER = re.compile(r"^\d+/\d+ Test: (.+)$")
REASON = re.compile(r"^(FAIL|ERROR): |^\w*(Error|Exception)\b.*?: |^.*: Failure$|^Timeout|timed out", re.I)


def runs(log):
    """(name, passed, output lines) for every try the log holds, in order."""
    name, output, in_output = None, [], False
    for line in log.splitlines():
        m = HEADER.match(line)
        if m:
            name, output, in_output = m.group(1), [], False
        elif name is None:
            continue
        elif line == "Output:":
            in_output = True
        elif in_output and line == "<end of output>":
            in_output = False
        elif in_output:
            if not (line.startswith("-" * 20) and not output):
                output.append(line)
        elif line in ("Test Passed.", "Test Failed."):
            yield name, line == "Test Passed.", output
            name = None


def reason(output):
    """What a failed try said: its last assertion-like lines, else its last line."""
    said = [line.strip() for line in output if REASON.search(line.strip())]
    if said:
        return " / ".join(said[-3:])[:400]
    last = [line.strip() for line in output if line.strip()]
    return last[-1][:400] if last else "(no output)"


def retried(log):
    """For each test run more than once: (name, tries, passed at last, what the first failure said)."""
    tries = {}
    for name, passed, output in runs(log):
        t = tries.setdefault(name, {"count": 0, "passed": False, "first_failure": None})
        t["count"] += 1
        t["passed"] = passed
        if not passed and t["first_failure"] is None:
            t["first_failure"] = reason(output)
    return [(name, t["count"], t["passed"], t["first_failure"]) for name, t in tries.items() if t["count"] > 1]


def lines(build_dir, what):
    path = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    out = []
    for name, count, passed, said in retried(log):
        result = "passed at try %d" % count if passed else "failed every try (%d)" % count
        out.append("%s\t%s\t%s\t%s" % (what, name, result, said))
    return out


def report(path):
    held = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            held = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if not held:
        return "Second tries: none (every test passed at its first try)."
    out = ["Second tries: %d test%s failed a try:" % (len(held), "" if len(held) == 1 else "s")]
    for what, name, result, said in held:
        out.append("  %s %s: %s; the failed try: %s" % (what, name, result, said))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir", nargs="?")
    ap.add_argument("--what", default="", help="a word for the run (its build folder, say)")
    ap.add_argument("--report")
    args = ap.parse_args()
    if args.report:
        print(report(args.report))
        return 0
    if not args.build_dir:
        ap.error("a build folder or --report FILE")
    for line in lines(args.build_dir, args.what or os.path.basename(os.path.abspath(args.build_dir))):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
