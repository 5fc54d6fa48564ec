#!/usr/bin/python3
"""Turns the raw results of bench/run.sh into the comparison table.

    compare.py RESULTS_DIR [--doc docs/performance.md] [--command CMD]
               [--load-start L] [--load-end L] [--seconds S]

Reads the lines xwatch and skipped_seconds print ("record key=value ..."),
prints the table with the ratios to xpad and to the floor and the targets, and
writes the same, with the date, the machine and the command, to --doc.
Standard library only.
"""

import argparse
import datetime
import math
import os
import platform
import subprocess
import sys

PROGRAMS = ("nimbet", "floor", "xpad")
NAMES = {"nimbet": "nimbet-note", "floor": "floor", "xpad": "xpad"}
# The starts' surroundings: no session bus (xpad too), a session bus, and the
# accessibility bus running on it (the program and the floor).
BUSES = (("none", "no session bus"), ("bus", "on a session bus"), ("a11y", "with the accessibility bus"))
# The program beside the floor, in every surroundings.
START_LIMIT, CPU_LIMIT, TRAY_LIMIT, MEMORY_LIMIT = 1.1, 1.1, 1.25, 1.1
PER_NOTE_LIMIT = 120


def records(path):
    """[(kind, {key: value})] of one result file (missing file: empty)."""
    out = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.split()
                if not parts:
                    continue
                fields = {}
                for p in parts[1:]:
                    k, sep, v = p.partition("=")
                    if sep:
                        fields[k] = v
                out.append((parts[0], fields))
    except FileNotFoundError:
        pass
    return out


def num(v):
    try:
        x = float(v)
    except (TypeError, ValueError):
        return None
    return x if math.isfinite(x) else None


def median(values):
    v = sorted(values)
    if not v:
        return None
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def percentile(values, p):
    """Nearest-rank percentile."""
    v = sorted(values)
    if not v:
        return None
    return v[max(0, math.ceil(p / 100 * len(v)) - 1)]


def slope(points):
    """Least-squares slope of [(x, y)], or None with fewer than two x."""
    if len({x for x, _ in points}) < 2:
        return None
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx


class Results:
    def __init__(self, folder):
        self.start = {}
        self.starts = {}    # bus: {program: the start's columns}
        self.instructions = {}
        self.mem = {}
        self.idle = {}
        self.threads = {}
        self.notes = {"nimbet": [], "floor": []}     # per note: ms, created_ms, cpu_ms
        self.retries = {"nimbet": 0, "floor": 0}
        self.remind = None
        self.skipped = None
        paste_records = records(os.path.join(folder, "paste-session.txt"))
        self.paste = {f.get("label"): f for k, f in paste_records if k == "paste"}
        self.repaste = next((f for k, f in paste_records if k == "repaste"), None)
        for bus, _ in BUSES:
            for p in PROGRAMS:
                name = p + "-start.txt" if bus == "none" else "%s-start-%s.txt" % (p, bus)
                runs = [f for k, f in records(os.path.join(folder, name)) if k == "start" and f.get("warmup") == "0"]
                if not runs and bus != "none":
                    continue

                def column(key):
                    return [x for x in (num(f.get(key)) for f in runs) if x is not None]
                self.starts.setdefault(bus, {})[p] = {"map": column("map_ms"), "tray": column("tray_ms"),
                                                      "map_cpu": column("map_cpu_ms"), "runs": len(runs)}
        self.start = self.starts["none"]
        for p in PROGRAMS:
            for k, f in records(os.path.join(folder, p + "-instructions.txt")):
                if k == "instructions" and num(f.get("to_map")):
                    self.instructions[p] = num(f.get("to_map"))
            for k, f in records(os.path.join(folder, p + "-session.txt")):
                if k == "mem":
                    self.mem[(p, f.get("label"))] = f
                elif k == "idle":
                    self.idle[(p, f.get("label"))] = f
                elif k == "idle-thread":
                    self.threads.setdefault((p, f.get("label")), []).append(f)
                elif k == "remind" and p == "nimbet":
                    self.remind = f
        for p, name in (("nimbet", "nimbet"), ("floor", "floor-create")):
            for k, f in records(os.path.join(folder, name + "-session.txt")):
                if k == "note" and num(f.get("ms")) is not None:
                    self.notes[p].append({key: num(v) for key, v in f.items()})
                elif k == "create-retry":
                    self.retries[p] += 1
        for k, f in records(os.path.join(folder, "skipped.txt")):
            if k == "skipped":
                self.skipped = f

    def start_median(self, p, what, bus="none"):
        st = self.starts.get(bus, {}).get(p)
        return median(st[what]) if st else None

    def note_values(self, p, key, first=None):
        rows = self.notes[p][:first] if first else self.notes[p]
        return [n[key] for n in rows if n.get(key) is not None]

    def rss(self, p, label, key="rss_kib"):
        f = self.mem.get((p, label))
        return num(f.get(key)) if f else None

    def idle_value(self, p, label, key):
        f = self.idle.get((p, label))
        return num(f.get(key)) if f else None

    def per_note(self, key="rss_kib"):
        pts = []
        for label, f in self.mem.items():
            if label[0] == "nimbet" and label[1] != "start":
                x, y = num(f.get("notes")), num(f.get(key))
                if x and y is not None:
                    pts.append((x, y))
        return slope(pts)


# ---- formatting -------------------------------------------------------------------


def fmt(v, digits=1, unit=""):
    if v is None:
        return "—"
    return ("%." + str(digits) + "f%s") % (v, unit)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "—"
    return "%.2f" % (a / b)


def verdict(ok):
    return "—" if ok is None else ("met" if ok else "**missed**")


def build_table(r):
    rows = []   # (measure, nimbet, floor, xpad, ÷floor, ÷xpad, target, verdict)

    def add(measure, values, digits, target="", ok=None, ratios=True):
        n, f, x = values
        rows.append((measure, fmt(n, digits), fmt(f, digits), fmt(x, digits),
                     ratio(n, f) if ratios else "—", ratio(n, x) if ratios else "—", target, verdict(ok)))

    def lt(a, b):
        return None if a is None or b is None else a < b

    def le(a, b):
        return None if a is None or b is None else a <= b

    def within(p_value, floor_value, limit):
        return le(p_value, None if floor_value is None else limit * floor_value)

    for bus, what in BUSES:
        if bus not in r.starts:
            continue
        m = {p: r.start_median(p, "map", bus) for p in PROGRAMS}
        t = {p: r.start_median(p, "tray", bus) for p in PROGRAMS}
        c = {p: r.start_median(p, "map_cpu", bus) for p in PROGRAMS}
        runs = min(st["runs"] for st in r.starts[bus].values())
        ok_floor = within(m["nimbet"], m["floor"], START_LIMIT)
        target = "≤ %g × floor" % START_LIMIT
        if bus == "none":
            ok_xpad = lt(m["nimbet"], None if m["xpad"] is None else 0.6 * m["xpad"])
            ok = None if ok_floor is None and ok_xpad is None else bool(ok_floor) and bool(ok_xpad)
            target += " and < 0.6 × xpad"
        else:
            ok = ok_floor
        add("Start to first window mapped, %s, ms (median of %d)" % (what, runs),
            (m["nimbet"], m["floor"], m["xpad"]), 1, target, ok)
        add("Start to tray icon docked, %s, ms (median)" % what, (t["nimbet"], t["floor"], t["xpad"]), 1,
            "≤ %g × floor" % TRAY_LIMIT, within(t["nimbet"], t["floor"], TRAY_LIMIT))
        add("Start: CPU time until the window is mapped, %s, ms (median)" % what,
            (c["nimbet"], c["floor"], c["xpad"]), 1, "≤ %g × floor" % CPU_LIMIT,
            within(c["nimbet"], c["floor"], CPU_LIMIT))
    ins = {p: r.instructions.get(p) for p in PROGRAMS}
    add("Start: instructions until the first window is asked for, millions (callgrind, no session bus)",
        tuple(None if ins[p] is None else ins[p] / 1e6 for p in PROGRAMS), 1,
        "≤ %g × floor" % CPU_LIMIT, within(ins["nimbet"], ins["floor"], CPU_LIMIT))

    first = 100
    med = {p: median(r.note_values(p, "ms", first)) for p in ("nimbet", "floor")}
    p95 = {p: percentile(r.note_values(p, "ms", first), 95) for p in ("nimbet", "floor")}
    cpu = {p: median(r.note_values(p, "cpu_ms", first)) for p in ("nimbet", "floor")}
    count = len(r.note_values("nimbet", "ms", first))
    add("Note creation, median ms (%d notes; floor: an empty window)" % count, (med["nimbet"], med["floor"], None), 1,
        "< 15", lt(med["nimbet"], 15))
    add("Note creation, 95th percentile ms", (p95["nimbet"], p95["floor"], None), 1, "< 40", lt(p95["nimbet"], 40))
    add("Note creation: CPU time from click to map, ms (median)", (cpu["nimbet"], cpu["floor"], None), 2)

    rs = {p: r.rss(p, "start") for p in PROGRAMS}
    ok_xpad = lt(rs["nimbet"], None if rs["xpad"] is None else 0.8 * rs["xpad"])
    ok_floor = within(rs["nimbet"], rs["floor"], MEMORY_LIMIT)
    add("Resident memory after start, KiB (VmRSS)", (rs["nimbet"], rs["floor"], rs["xpad"]), 0,
        "≤ %g × floor and < 0.8 × xpad" % MEMORY_LIMIT,
        None if ok_xpad is None and ok_floor is None else bool(ok_xpad) and bool(ok_floor))
    ps = {p: r.rss(p, "start", "pss_kib") for p in PROGRAMS}
    add("Proportional memory after start, KiB (Pss)", (ps["nimbet"], ps["floor"], ps["xpad"]), 0)
    for label in sorted((lab for (p, lab) in r.mem if p == "nimbet" and lab != "start"),
                        key=lambda lab: num(r.mem[("nimbet", lab)].get("notes")) or 0):
        n = r.mem[("nimbet", label)].get("notes")
        add("Resident memory after %s notes, KiB" % n, (r.rss("nimbet", label), None, None), 0, ratios=False)
    per = r.per_note()
    add("Memory per note, KiB (slope of VmRSS)", (per, None, None), 1, "< %d" % PER_NOTE_LIMIT, lt(per, PER_NOTE_LIMIT),
        False)
    add("Heap per note, KiB (slope of RssAnon)", (r.per_note("anon_kib"), None, None), 1, ratios=False)
    add("Window buffers per note, KiB (slope of RssShmem: the X server's shared images)",
        (r.per_note("shmem_kib"), None, None), 1, ratios=False)
    add("Files per note, KiB (slope of RssFile: code and fonts first touched)", (r.per_note("file_kib"), None, None), 1,
        ratios=False)

    # The toolkit's own wake-ups are those of the floor, idle over the same
    # time: beyond them, the program's timers must add none.
    floor_wk = r.idle_value("floor", "none", "wakeups_per_s")

    def idle_rows(label, what, cpu_limit, want_zero_wakeups):
        cpu = {p: r.idle_value(p, label, "cpu_pct") for p in PROGRAMS}
        wk = {p: r.idle_value(p, label, "wakeups_per_s") for p in PROGRAMS}
        mk = {p: r.idle_value(p, label, "main_wakeups_per_s") for p in PROGRAMS}
        add("Idle, %s: CPU %% of one core" % what, (cpu["nimbet"], cpu["floor"], cpu["xpad"]), 3,
            "< %g %%" % cpu_limit, lt(cpu["nimbet"], cpu_limit))
        ok = None
        if want_zero_wakeups and wk["nimbet"] is not None:
            ok = wk["nimbet"] <= (floor_wk or 0) + 1e-9
        add("Idle, %s: wake-ups per second, all threads" % what, (wk["nimbet"], wk["floor"], wk["xpad"]), 3,
            "none beyond the floor's" if want_zero_wakeups else "", ok)
        add("Idle, %s: wake-ups per second, main thread" % what, (mk["nimbet"], mk["floor"], mk["xpad"]), 3)

    idle_rows("none", "no note (xpad: its one note)", 0.1, True)
    if ("nimbet", "notes") in r.idle:
        idle_rows("notes", "100 notes", 0.1, True)
    if ("nimbet", "remind") in r.idle:
        idle_rows("remind", "100 notes in \"Remind At\"", 1, False)

    for label, what in (("line", "one line"), ("lines", "lines of 60")):
        f = r.paste.get(label)
        if f is None:
            continue
        add("Paste of 5 MB, %s: to the next click answered, ms" % what, (num(f.get("answered_ms")), None, None), 0,
            "< 1000", lt(num(f.get("answered_ms")), 1000), False)
        add("Paste of 5 MB, %s: to the text drawn, ms" % what, (num(f.get("shown_ms")), None, None), 0,
            ratios=False)

    f = r.repaste
    if f:
        first, second = num(f.get("first_half_peak_kib")), num(f.get("second_half_peak_kib"))
        growth = None if first is None or second is None else second - first
        # One paste's text in Qt's strings (two bytes a character): what each
        # paste would add if the note held on to the text it replaced.
        one_paste = 5e6 * 2 / 1024
        add("Pasting 5 MB over a note's text %s times: heap growth, KiB (highest RssAnon of the second half "
            "less that of the first)" % f.get("times"), (growth, None, None), 0,
            "< %d (one paste's text)" % one_paste, lt(growth, one_paste), False)
        add("The same: highest heap of the second half, KiB", (second, None, None), 0, ratios=False)

    s = r.skipped
    if s:
        sk = num(s.get("skipped"))
        by_clock = num(s.get("skipped_by_clock"))
        own = None if sk is None or by_clock is None else sk - by_clock
        # A second the wall clock runs past between two ticks is no tick's to
        # see: the timer re-aims each tick at the middle of the next second,
        # so only its own misses count against it.
        add("Skipped seconds of the 1,000 ms timer (%s ticks)" % s.get("ticks"), (sk, None, None), 0,
            "0 beyond the clock's", None if own is None else own == 0, False)
        add("Of them, run past by the wall clock itself between two ticks", (by_clock, None, None), 0, ratios=False)
        add("Seconds seen twice", (num(s.get("twice")), None, None), 0, ratios=False)
    return rows


def markdown_table(rows):
    head = ("Measure", "nimbet-note", "floor", "xpad", "÷ floor", "÷ xpad", "Target", "")
    lines = ["| " + " | ".join(head) + " |", "|" + "|".join(["---"] + ["---:"] * 5 + ["---", "---"]) + "|"]
    for row in rows:
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def details(r):
    out = []
    for bus, what in BUSES:
        for p, st in r.starts.get(bus, {}).items():
            out.append("- Start, %s, %s: window %s ms; tray %s ms; CPU until the window %s ms." % (
                NAMES[p], what, ", ".join("%.0f" % v for v in st["map"]) or "—",
                ", ".join("%.0f" % v for v in st["tray"]) or "none docked",
                ", ".join("%.0f" % v for v in st["map_cpu"]) or "—"))
    for p in ("nimbet", "floor"):
        ms = r.note_values(p, "ms", 100)
        if not ms:
            continue
        created = r.note_values(p, "created_ms", 100)
        out.append("- Note creation, %s, first %d: click to map min %.1f, median %.1f, p95 %.1f, max %.1f ms; "
                   "click to native window created median %.1f ms; %d clicks repeated." % (
                       NAMES[p] if p == "nimbet" else "floor (empty window)", len(ms), min(ms), median(ms),
                       percentile(ms, 95), max(ms), median(created) if created else float("nan"), r.retries[p]))
    every = r.note_values("nimbet", "ms")
    if len(every) > 100:
        last = every[-100:]
        out.append("- Note creation, last 100 of %d notes (50 ms apart, placed under the pointer): "
                   "median %.1f, p95 %.1f, max %.1f ms." % (len(every), median(last), percentile(last, 95), max(last)))
    if r.remind:
        out.append("- \"Remind At\" set by clicks on %s of %s notes." % (r.remind.get("set"), r.remind.get("asked")))
    for (p, label), f in sorted(r.mem.items(), key=lambda kv: (kv[0][0], num(kv[1].get("notes")) or 0)):
        out.append("- Memory, %s, %s notes: VmRSS %s KiB, RssAnon %s KiB, RssShmem %s KiB, RssFile %s KiB, "
                   "Pss %s KiB, %s threads." % (
                       NAMES[p], f.get("notes"), f.get("rss_kib"), f.get("anon_kib"), f.get("shmem_kib", "?"),
                       f.get("file_kib", "?"), f.get("pss_kib"), f.get("threads")))
    for (p, label), threads in sorted(r.threads.items()):
        parts = ["%s %s ms / %s switches" % (t.get("comm"), fmt(num(t.get("cpu_ms")), 1), t.get("switches"))
                 for t in threads]
        f = r.idle.get((p, label), {})
        out.append("- Idle %s, %s, over %s s: %s." % (label, NAMES[p], f.get("seconds", "?"), "; ".join(parts)))
    s = r.skipped
    if s:
        out.append("- 1,000 ms timer: %s ticks over %s seconds of the clock, %s skipped (%s of them run past by "
                   "the wall clock between two ticks), %s seen twice, "
                   "%s clock steps back; ticks at %s–%s ms into the second (nearest edge %s ms), %s–%s ms apart; "
                   "the wall clock drifts %s ms an hour against the timer's clock." % (
                       s.get("ticks"), s.get("seconds"), s.get("skipped"), s.get("skipped_by_clock", "?"),
                       s.get("twice"), s.get("clock_back"),
                       s.get("phase_min_ms"), s.get("phase_max_ms"), s.get("edge_margin_ms"),
                       s.get("gap_min_ms"), s.get("gap_max_ms"), s.get("drift_ms_per_h")))
    else:
        out.append("- 1,000 ms timer: no result (see skipped.log).")
    return "\n".join(out)


def machine():
    model = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "?"
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    mem = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
                    break
    except OSError:
        pass
    return "%d × %s, %s RAM, %s %s" % (os.cpu_count() or 0, model, mem, platform.system(), platform.release())


def version(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, timeout=10).stdout.strip() or "?"
    except (OSError, subprocess.SubprocessError):
        return "?"


def where_it_goes():
    """The measured phases of the start and a note's memory (bench/where-it-goes.md),
    kept beside the bench's own figures."""
    try:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "where-it-goes.md"),
                  encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


METHOD = """\
## How it is measured

- One run of `bench/run.sh` on the test desktop of `tests/e2e/testdesk.sh`
  (Xvfb 1024 × 768 at 96 dpi, openbox, tint2 with its XEmbed tray, picom),
  with no session bus, each program in a home folder of its own. xpad's home
  holds its preferences as it writes them and one note, so it starts with that
  note and its tray icon.
- Start: `bench/xwatch` connects to the display first, watches the root's
  substructure (creation and reparenting of every top-level window) and each
  new window's structure, then forks and execs the program. A window is mapped
  when the window manager has framed it and it is mapped (told apart by
  `_NET_WM_PID`); the tray icon is docked when the panel reparents it. The
  exec time is taken in the child just before `execvp`. One warm-up run, not
  counted, then the median. The watcher runs ten nice levels above the
  programs (when run as root), so that an event is timed when it comes.
- Note creation: the same connection sends the click on the launcher's
  Create button with XTest and waits for the new note's map. The timed notes
  (the first 100) come half a second apart, as a person's clicks would, so
  that the X server and the compositor are done with the note before. The
  bench moves each note out of the way once it is mapped (a grid that keeps
  the glyph and option of each of the first 100 notes clear). The notes after
  them, for the memory figures, come 50 ms apart, with openbox placing them
  under the pointer: its smart placement slows down past a few hundred
  windows (over a second a window by 700). The floor of note creation is
  `nimbet-floor --create`: a button in the same place that shows an empty
  window of a note's kind (borderless, its size, translucent, no taskbar
  entry). The CPU time is the program's own, all threads, from the click to
  the map: unlike the wall time, it hardly depends on the machine's load.
- Starts are taken in turn (nimbet-note, floor, xpad, and again), after one
  warm-up start each, so that changes of the machine's load fall on all three.
- Memory: `VmRSS` and `RssAnon` from `/proc/PID/status`, `Pss` from
  `smaps_rollup`; the per-note figure is the least-squares slope over 10, 100
  and 1,000 notes.
- Idle: CPU time from `/proc/PID/task/*/schedstat` (nanoseconds) and wake-ups
  as voluntary plus involuntary context switches of all threads, over the idle
  period. With no note, the period begins 35 s after the start: Qt's pixmap
  cache flushes once, 30 s after the last paint, then stays silent (the floor
  and the program alike). With notes, it begins 3 s after the last click.
  The floor's wake-ups are the toolkit's own; the program's timers must add
  none to them. "Remind At" is set on each of the 100 notes by clicking its
  "Set Reminders" glyph and the panel's "Remind At" option.
- Long paste: `bench/paste_source` owns the clipboard with 5,000,000
  characters, one line without a space or lines of 60. xwatch clicks into a
  fresh note's text, sends ctrl+v (`xdotool key`), and at once clicks
  Create: the time from the key to that click's note mapped is the time the
  program took to answer a click during the paste; the time to the text drawn
  is when the note's first line shows the pasted text. Then the 5,000,000
  characters of one line are pasted over the whole text of one note (ctrl+a,
  ctrl+v) 22 times, each once the program has used under 5 % of a core for
  1.5 s. After the first two (the note and its one step to undo both full)
  the heap goes up and down as Qt's document compacts its text; the growth
  is the highest heap after pastes 13–22 less the highest after 3–12.
- Skipped seconds: `bench/skipped_seconds` runs a `forms::Timer` of 1,000 ms
  on `QtDesktop` alongside all of the above, reads the local time of day at
  each tick and counts the seconds no tick saw. A second counts as run past
  by the wall clock when the tick would have read it had the clock kept the
  timer's pace since the tick before: the clock was set forward, or ran
  ahead of the timer's clock by more than the half second each tick keeps
  from a second's edge. Each tick re-aims at the middle of the next second
  of the wall clock, so a clock running steadily fast or slow (4 % is 40 ms
  a tick) never adds up to a second missed or seen twice; a second the clock
  jumps over is no tick's to see, and a "Remind At" time within it passes
  unseen, as it would for any program reading the clock. Only the timer's
  own misses count against the target.
- The machine is shared; figures of one run carry its load (see the load
  average above). The ratios are taken within the run.
"""


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("results")
    ap.add_argument("--doc")
    ap.add_argument("--command", default="make bench")
    ap.add_argument("--load-start", default="?")
    ap.add_argument("--load-end", default="?")
    ap.add_argument("--seconds", default="?")
    a = ap.parse_args(argv)

    r = Results(a.results)
    table = markdown_table(build_table(r))
    print(table)
    when = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    qt = version(["pkg-config", "--modversion", "Qt6Core"])
    xpad = version(["dpkg-query", "-W", "-f=${Version}", "xpad"])
    doc = "\n".join([
        "# Performance",
        "",
        "nimbet-note beside the peer note program xpad and the toolkit's floor",
        "(`bench/floor.cpp`: one borderless window and one tray icon on the same Qt).",
        "Written by `bench/run.sh`; do not edit by hand.",
        "",
        "- Date: %s" % when,
        "- Machine: %s" % machine(),
        "- Command: `%s` (%s s)" % (a.command, a.seconds),
        "- Load average at start / end: %s / %s" % (a.load_start, a.load_end),
        "- Qt %s, xpad %s" % (qt, xpad),
        "",
        "## Results",
        "",
        table,
        "",
        "## Details",
        "",
        details(r),
        "",
        where_it_goes(),
        METHOD,
    ])
    if a.doc:
        os.makedirs(os.path.dirname(os.path.abspath(a.doc)), exist_ok=True)
        with open(a.doc, "w", encoding="utf-8") as f:
            f.write(doc)
        print("\nwritten to %s" % a.doc)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
