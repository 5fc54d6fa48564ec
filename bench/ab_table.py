#!/usr/bin/env python3
"""The table of one bench/ab.sh run: per build, the medians of its rounds and
the median of its per-round ratios to the floor of the same round.

    ab_table.py RESULTS_DIR LABEL... [--doc FILE --title TEXT] [--command CMD]
                [--load-start L] [--load-end L] [--seconds S]

RESULTS_DIR holds LABEL-start.txt, LABEL-session.txt, LABEL-create.txt and
LABEL.log for each label, the floor's under "floor".
"""
import argparse
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import machine, median, num, records  # noqa: E402


def per_round(folder, label):
    """{measure: [value of round 1, round 2, ...]} of one label."""
    out = {}

    def put(key, value):
        out.setdefault(key, []).append(num(value))

    for kind, f in records(os.path.join(folder, label + "-start.txt")):
        if kind == "start":
            put("map", f.get("map_ms"))
            put("cpu", f.get("map_cpu_ms"))
            put("tray", f.get("tray_ms"))
    for kind, f in records(os.path.join(folder, label + "-session.txt")):
        if kind == "mem":
            put("rss", f.get("rss_kib"))
            put("anon", f.get("anon_kib"))
            put("pss", f.get("pss_kib"))
    # One session a round: the round's median of its notes.
    notes, cpu = [], []
    for kind, f in records(os.path.join(folder, label + "-create.txt")):
        if kind == "session-start" and notes:
            out.setdefault("create", []).append(median(notes))
            out.setdefault("create_cpu", []).append(median(cpu))
            notes, cpu = [], []
        elif kind == "note":
            notes += [v for v in [num(f.get("ms"))] if v is not None]
            cpu += [v for v in [num(f.get("cpu_ms"))] if v is not None]
    if notes:
        out.setdefault("create", []).append(median(notes))
        out.setdefault("create_cpu", []).append(median(cpu))
    return out


def ratio_median(values, floor):
    """The median of the per-round ratios (rounds where both were taken)."""
    ratios = [a / b for a, b in zip(values, floor) if a is not None and b]
    return median(ratios)


def log_lines(folder, label):
    try:
        with open(os.path.join(folder, label + ".log"), encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.strip()]
    except FileNotFoundError:
        return []


MEASURES = [
    ("map", "start to window, ms", 1),
    ("cpu", "CPU to window, ms", 1),
    ("tray", "start to tray icon, ms", 1),
    ("rss", "VmRSS at start, KiB", 0),
    ("anon", "RssAnon at start, KiB", 0),
    ("pss", "Pss at start, KiB", 0),
    ("create", "note creation, ms", 1),
    ("create_cpu", "note creation CPU, ms", 2),
]


def fmt(v, digits):
    return "—" if v is None else "%.*f" % (digits, v)


def table(folder, labels):
    data = {label: per_round(folder, label) for label in labels}
    floor = data["floor"]
    head = "| Build | " + " | ".join(name for _, name, _ in MEASURES) + " |"
    rows = [head, "|---|" + "---:|" * len(MEASURES)]
    for label in labels:
        cells = []
        for key, _, digits in MEASURES:
            values = data[label].get(key, [])
            m = median([v for v in values if v is not None])
            cell = fmt(m, digits)
            if label != "floor" and m is not None:
                r = ratio_median(values, floor.get(key, []))
                if r is not None:
                    cell += " (%.2f)" % r
            cells.append(cell)
        rows.append("| %s | %s |" % (label, " | ".join(cells)))
    rounds = max((len(v) for d in data.values() for v in d.values()), default=0)
    notes = ["Medians of %d rounds; in brackets the median of the per-round ratios to the floor of the same round "
             "(the floor's note creation is an empty window of a note's kind)." % rounds]
    for label in labels:
        lines = log_lines(folder, label)
        if lines:
            notes.append("%s wrote %d lines on its standard error, the first: `%s`" % (label, len(lines), lines[0]))
        else:
            notes.append("%s wrote nothing on its standard error." % label)
    return "\n".join(rows), notes


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("labels", nargs="+")
    p.add_argument("--doc")
    p.add_argument("--title", default="A/B")
    p.add_argument("--command", default="bench/ab.sh")
    p.add_argument("--load-start", default="?")
    p.add_argument("--load-end", default="?")
    p.add_argument("--seconds", default="?")
    a = p.parse_args(argv)
    rows, notes = table(a.folder, a.labels)
    print(rows)
    for n in notes:
        print("- " + n)
    if a.doc:
        now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        text = [
            "## " + a.title,
            "",
            "- Date: " + now,
            "- Machine: " + machine(),
            "- Command: `%s` (%s s)" % (a.command, a.seconds),
            "- Load average at start / end: %s / %s" % (a.load_start, a.load_end),
            "",
            rows,
            "",
        ] + ["- " + n for n in notes]
        with open(a.doc, "a", encoding="utf-8") as f:
            f.write("\n".join(text) + "\n\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
