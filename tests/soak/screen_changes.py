#!/usr/bin/env python3
"""The program with 50 notes through many screen changes on the two-screen
desk (Xorg's dummy driver): outputs turned off and on, resolutions changed,
the primary switched. After each change every note must lie wholly on a
screen that is there, within a few seconds; the program must stay alive; its
memory is read every 20 changes.

    PYTHONPATH=tests/e2e tests/soak/screen_changes.py [--changes 200] [--notes 50] [--out FILE.json]

Prints one line per 20 changes and a summary; exits 1 on any failure."""

import argparse
import json
import random
import re
import sys
import time

from harness.desk import Desk, program_path
from harness.notes import COMMAND1, px
from harness.constants import LAUNCHER_SIZE, NOTE_SIZE

# Each change is an xrandr command line; DUMMY1 is on at the start.
CHANGES = {
    "DUMMY1 off": ["--output", "DUMMY1", "--off"],
    "DUMMY1 on, right": ["--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0"],
    "DUMMY1 on, left": ["--output", "DUMMY1", "--mode", "1024x768", "--left-of", "DUMMY0"],
    "DUMMY1 800x600": ["--output", "DUMMY1", "--mode", "800x600"],
    "DUMMY0 1024x768": ["--output", "DUMMY0", "--mode", "1024x768"],
    "DUMMY0 1280x800": ["--output", "DUMMY0", "--mode", "1280x800"],
    "DUMMY0 800x600": ["--output", "DUMMY0", "--mode", "800x600"],
    "primary DUMMY1": ["--output", "DUMMY1", "--primary"],
    "primary DUMMY0": ["--output", "DUMMY0", "--primary"],
}


def monitors(d):
    """The active screens as (x, y, w, h), from xrandr."""
    out = d.output(["xrandr", "--listactivemonitors"])
    return [tuple(int(v) for v in (m[2], m[3], m[0], m[1]))
            for m in re.findall(r"(\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)", out)]


def inside(g, s):
    return s[0] <= g[0] and s[1] <= g[1] and g[0] + g[2] <= s[0] + s[2] and g[1] + g[3] <= s[1] + s[3]


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--changes", type=int, default=200)
    ap.add_argument("--notes", type=int, default=50)
    ap.add_argument("--out")
    ap.add_argument("--seed", type=int, default=24)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    failures = []
    rows = []
    with Desk(kind="dual") as d:
        p = d.start([program_path()], env={"LC_ALL": "C.UTF-8"})
        launcher = d.wait_for(lambda: d.client_windows(p.pid), 15, what="the launcher")[0]
        d.wait_for(lambda: d.geometry(launcher)[2:] == LAUNCHER_SIZE, 10, what="the launcher placed")
        lx, ly, _, _ = d.geometry(launcher)
        for _ in range(args.notes):
            before = len(d.client_windows(p.pid))
            d.click(lx + px(COMMAND1[0] + COMMAND1[2] // 2), ly + px(COMMAND1[1] + COMMAND1[3] // 2))
            d.wait_for(lambda: len(d.client_windows(p.pid)) > before, 10, what="a note")
        notes = [w for w in d.client_windows(p.pid) if w != launcher]
        # Half of them onto the second screen, spread over it.
        for i, w in enumerate(notes[::2]):
            d.run(["xdotool", "windowmove", str(w), str(1280 + 40 + (i * 37) % 800), str(40 + (i * 53) % 560)])
        time.sleep(1)
        start_rss = rss_kib(p.pid)
        names = list(CHANGES)
        settle = []
        t0 = time.monotonic()
        for n in range(1, args.changes + 1):
            name = rng.choice(names)
            d.run(["xrandr"] + CHANGES[name], check=False)
            began = time.monotonic()
            screens = monitors(d)

            def all_on_screens():
                gs = [d.geometry(w) for w in notes + [launcher]]
                return all(g and any(inside(g, s) for s in screens) for g in gs)
            try:
                d.wait_for(all_on_screens, 10, interval=0.2, what="every window on a screen")
                settle.append(time.monotonic() - began)
            except TimeoutError:
                off = [(w, d.geometry(w)) for w in notes + [launcher]
                       if not any(inside(d.geometry(w) or (0, 0, 0, 0), s) for s in screens)]
                failures.append("change %d (%s): off every screen %s of %s" % (n, name, off, screens))
            if p.poll() is not None:
                failures.append("change %d (%s): the program ended with %s" % (n, name, p.returncode))
                break
            sizes = {d.geometry(w)[2:] for w in notes}
            if sizes != {NOTE_SIZE}:
                failures.append("change %d (%s): note sizes %s" % (n, name, sizes))
            if n % 20 == 0:
                row = {"changes": n, "rss_kib": rss_kib(p.pid), "screens": screens,
                       "settle_max_s": round(max(settle[-20:] or [0]), 2)}
                rows.append(row)
                print("%4d changes  VmRSS %6d KiB  settled within %.2f s  screens %s"
                      % (n, row["rss_kib"], row["settle_max_s"], screens), flush=True)
            # Now and then notes go back onto a second screen, so that the
            # next one turned off has some to give back.
            if n % 10 == 0 and len(screens) > 1:
                other = [s for s in screens if s != screens[0]][0]
                for i, w in enumerate(notes[:10]):
                    d.run(["xdotool", "windowmove", str(w), str(other[0] + 20 + (i * 41) % max(1, other[2] - 200)),
                           str(other[1] + 20 + (i * 29) % max(1, other[3] - 180))], check=False)
        alive = p.poll() is None
        summary = {"date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), "changes": args.changes,
                   "notes": len(notes), "alive": alive, "failures": failures, "rss_start_kib": start_rss,
                   "rss_end_kib": rss_kib(p.pid) if alive else None, "rows": rows,
                   "settle_median_s": round(sorted(settle)[len(settle) // 2], 2) if settle else None,
                   "settle_max_s": round(max(settle), 2) if settle else None,
                   "minutes": round((time.monotonic() - t0) / 60, 1)}
        d.kill(p)
    print(json.dumps({k: v for k, v in summary.items() if k != "rows"}, indent=1))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(summary, f, indent=1)
    return 0 if alive and not failures else 1


if __name__ == "__main__":
    sys.exit(main())
