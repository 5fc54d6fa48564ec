#!/usr/bin/env python3
"""What each of the soak's actions adds to the program's resident memory, once
warmed up: the same actions as tests/soak/soak.py on three notes, each action
repeated in a row and VmRSS read before and after, in two rounds (the first
pays for what is made once: caches, a menu, a native window).

    NIMBET_BUILD=build PYTHONPATH=tests/e2e tests/soak/per_action.py [--rounds 2]

Prints one line an action and round: the change in KiB, and per action."""

import argparse
import sys
import time

import soak
from harness.desk import Desk


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--only", help="one action's name")
    args = ap.parse_args()
    settings = argparse.Namespace(seed=1, minutes=10, notes=3, shots="/tmp")
    with Desk("bottom") as d:
        s = soak.Soak(d, settings)
        try:
            s.start()
            for _ in range(settings.notes):
                s.create()
            for w in s.notes:
                s.set_text(w)
            w = s.notes[0]

            def remind():
                s.remind(w)
                if w in s.hidden:
                    d.wait_for(lambda: d.mapped(w), 40, what="the note back at its reminder")
                    s.hidden.pop(w)
            actions = [("roll-up", lambda: s.roll(w), 60), ("keep-above", lambda: s.keep_above(w), 60),
                       ("click", lambda: s.click(w), 60), ("drag", lambda: s.drag(w), 40),
                       ("tray menu", s.tray_menu, 30), ("paste over the text", lambda: s.paste(w), 30),
                       ("typing", lambda: s.type_more(w), 60), ("reminder, hidden till it fires", remind, 8)]
            print("| round | action | times | VmRSS change, KiB | per action, KiB |\n|---:|---|---:|---:|---:|")
            for r in range(1, args.rounds + 1):
                for name, act, times in actions:
                    if args.only and name != args.only:
                        continue
                    time.sleep(1)
                    before = soak.sample(s.proc.pid)[0]
                    for _ in range(times):
                        act()
                    time.sleep(1)
                    change = soak.sample(s.proc.pid)[0] - before
                    print("| %d | %s | %d | %+d | %.2f |" % (r, name, times, change, change / times), flush=True)
            if s.proc.poll() is not None:
                raise AssertionError("the program ended (%s)" % s.proc.returncode)
        finally:
            if getattr(s, "paster", None):
                d.kill(s.paster)
            if getattr(s, "proc", None) and s.proc.poll() is None:
                d.kill(s.proc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
