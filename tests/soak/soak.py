#!/usr/bin/env python3
"""make soak: the real program on the test desktop for a long while, driven as
a busy person would: random clicks, drags, typing and pastes over 50 notes,
roll-ups, keep-above, reminders that fire on hidden notes and the tray menu.
Every minute it records the program's resident memory, CPU and the text the
notes hold. At the end every note must be there with its text, and the
memory flat.

    PYTHONPATH=tests/e2e tests/soak/soak.py [--minutes 30] [--notes 50] [--seed 1] [--out FILE]

Exit status 0 when all held; the figures go to stdout (and --out as JSON)."""

import argparse
import json
import os
import random
import sys
import time

from harness import desk
from harness.desk import Desk
from harness.notes import (BORDER, COMMAND1, HIDE, INK, LABEL4, ON_TOP, OPTION2, PANEL, PANEL_BORDER, REMINDERS, ROLL,
                           TEXT3, ink, px)
from harness.constants import NOTE_SIZE, TWIPS

TEXT_POINT = (40, 60)  # into a note's text box, client pixels
BODY_POINT = (6, 60)  # the note's own body, left of the text box
PASTE_CHARS = 3000
AREA = (0, 0, 1024 - NOTE_SIZE[0] - 270, 738 - NOTE_SIZE[1])  # clear of the launcher and the panel
READ_AT = (760, 20)  # where each note is read at the end, right of every other note


def paste_text(n):
    """What paste_source line gives: the alphabet over and over."""
    return "".join(chr(ord("a") + i % 26) for i in range(n))


def memory(pid):
    """VmRSS and its parts, in KiB: the heap (RssAnon), mapped files such as
    the libraries and fonts (RssFile) and shared memory such as the windows'
    pictures shared with the X server (RssShmem)."""
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    return {k: int(fields[k].split()[0]) for k in ("VmRSS", "RssAnon", "RssFile", "RssShmem")}


def sample(pid):
    rss = memory(pid)["VmRSS"]
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return rss, ticks / os.sysconf("SC_CLK_TCK")


class Soak:
    def __init__(self, d, args):
        self.d, self.args = d, args
        self.rng = random.Random(args.seed)
        self.paste_bin = os.path.join(desk.build_dir(), "bench", "paste_source")
        self.notes = []  # window ids
        self.text = {}  # window -> the text it must hold
        self.above = set()
        self.hidden = {}  # window -> when its reminder is due
        self.counts = {}
        self.samples = []
        self.not_back = []  # notes whose reminder did not show them again
        self.misses = []  # what a note looked like when its text could not be copied
        self.field_misses = []  # reminders whose time field did not hold what was typed

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    # -- places

    def geometry(self, w):
        return self.d.geometry(w)

    def client(self, w, x, y):
        g = self.geometry(w)
        return g[0] + BORDER + x, g[1] + BORDER + y

    def title_button(self, w, index):
        g = self.geometry(w)
        left = g[2] * TWIPS - 500 - 200 * index
        top = 60 if index == HIDE else 75
        return g[0] + BORDER + px(left) + 5, g[1] + BORDER + px(top) + 5

    def panel_point(self, w, x_twips, y_twips, dx, dy):
        x, y = self.client(w, px(PANEL[0]) + PANEL_BORDER, px(PANEL[1]) + PANEL_BORDER)
        return x + px(x_twips) + dx, y + px(y_twips) + dy

    def front(self, w):
        self.d.run(["xdotool", "windowactivate", str(w)], check=False)
        time.sleep(0.15)

    def covered(self, w, points):
        """Whether a window above w (a kept-above note, say) lies over any of
        the screen points: a click there would reach that window instead."""
        stack = self.d.stacking()
        if w not in stack:
            return True
        for other in stack[stack.index(w) + 1:]:
            g = self.geometry(other)
            if g and self.d.mapped(other) and any(g[0] <= x < g[0] + g[2] and g[1] <= y < g[1] + g[3]
                                                  for x, y in points):
                return True
        return False

    def whole(self, w, step=4):
        """Points over the whole of w, a few pixels apart."""
        x, y, width, height = self.geometry(w)
        return [(x + i, y + j) for i in range(0, width, step) for j in range(0, height, step)]

    def reach(self, w, *points):
        """Bring w to the front; True when the points are then its own."""
        self.front(w)
        if self.covered(w, points):
            self.count("skipped, covered")
            return False
        return True

    # -- the program

    def start(self):
        self.d.set_key_repeat(False)
        self.proc = self.d.start([desk.program_path()], env={"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        self.launcher = self.d.wait_for(lambda: self.d.client_windows(self.proc.pid), 20, what="the launcher")[0]
        time.sleep(1)
        self.own_clipboard_for_pastes()

    def create(self):
        known = set(self.d.client_windows(self.proc.pid)) | set(self.notes) | {self.launcher}
        lx, ly, _, _ = self.geometry(self.launcher)
        self.d.click(lx + px(COMMAND1[0] + COMMAND1[2] // 2), ly + px(COMMAND1[1] + COMMAND1[3] // 2))
        w = self.d.wait_for(lambda: [w for w in self.d.client_windows(self.proc.pid) if w not in known], 15,
                            what="a new note")[0]
        self.d.wait_for(lambda: self.geometry(w) and self.geometry(w)[2:] == NOTE_SIZE, 10, what="the note sized")
        self.notes.append(w)
        self.text[w] = "Set Note Here\n"
        self.count("create")
        return w

    def is_rolled(self, w):
        g = self.geometry(w)
        return bool(g) and g[3] < NOTE_SIZE[1] // 2

    def chars_held(self):
        """The text all notes hold: memory grows with it, by design."""
        return sum(len(t) for t in self.text.values())

    def usable(self, w):
        return w not in self.hidden and not self.is_rolled(w)

    def warm_up(self, w):
        """What a note makes once, at its first roll-up, keep-above and
        reminder panel, made before the clock starts: memory after that is
        what the program keeps beyond it."""
        for _ in range(2):
            self.roll(w)
            self.keep_above(w)
        if not self.reach(w, self.title_button(w, REMINDERS)):
            return
        self.d.click(*self.title_button(w, REMINDERS))
        try:
            self.d.wait_for(lambda: self.panel_shown(w), 5, what="the reminder panel shown")
            self.d.click(*self.panel_point(w, LABEL4[0], LABEL4[1], 5, 5))
            self.d.wait_for(lambda: not self.panel_shown(w), 5, what="the reminder panel closed")
        except TimeoutError:
            self.count("warm-up, reminder panel not seen")

    # -- actions

    def set_text(self, w):
        if not self.into_text(w, "set text"):
            return
        self.d.key("ctrl+a")
        t = "note %d " % (self.notes.index(w) + 1)
        self.d.type_text(t)
        self.text[w] = t

    def into_text(self, w, what):
        """A click into the note's text; True once the note is the active
        window, so that what is typed next is the note's. A click the note did
        not get is counted and nothing is typed."""
        if not self.reach(w, self.client(w, *TEXT_POINT)):
            return False
        self.d.click(*self.client(w, *TEXT_POINT))
        try:
            self.d.wait_for(lambda: self.d.active_window() == w, 3, what="the note active")
            return True
        except TimeoutError:
            self.count("%s, note not active after the click" % what)
            return False

    def type_more(self, w):
        if not self.into_text(w, "type"):
            return
        self.d.key("ctrl+End")
        words = " ".join(self.rng.choice(["sticky", "note", "plan", "call", "milk", "x", "soak"])
                         for _ in range(self.rng.randint(1, 4))) + " "
        self.d.type_text(words)
        self.text[w] += words
        self.count("type")

    def paste(self, w, replace=True):
        """A paste over the note's whole text: every note got one paste before
        the clock started, so the text held stays level and the memory shows
        what the program keeps beyond it."""
        if not self.into_text(w, "paste"):
            return
        self.d.key("ctrl+a" if replace else "ctrl+End", "ctrl+v")
        self.text[w] = (self.text[w] if not replace else "") + paste_text(PASTE_CHARS)
        self.count("paste")

    def click(self, w):
        g = self.geometry(w)
        # Anywhere below the title strip: body or text.
        at = (g[0] + self.rng.randint(3, g[2] - 20), g[1] + self.rng.randint(30, g[3] - 25))
        if not self.reach(w, at):
            return
        self.d.click(*at)
        self.count("click")

    def drag(self, w):
        x0, y0 = self.client(w, *BODY_POINT)
        if not self.reach(w, (x0, y0)):
            return
        g = self.geometry(w)
        tx, ty = self.rng.randint(AREA[0], AREA[2]), self.rng.randint(AREA[1], AREA[3])
        self.d.drag(x0, y0, x0 + tx - g[0], y0 + ty - g[1], steps=6)
        self.count("drag")

    def roll(self, w):
        if not self.reach(w, self.title_button(w, ROLL)):
            return
        self.d.click(*self.title_button(w, ROLL))
        self.count("roll")

    def keep_above(self, w):
        if not self.reach(w, self.title_button(w, ON_TOP)):
            return
        self.d.click(*self.title_button(w, ON_TOP))
        self.above ^= {w}
        self.count("keep-above")

    def panel_shown(self, w):
        """The reminder panel's top border drawn across the top of the note."""
        x, y = self.client(w, px(PANEL[0]), px(PANEL[1]))
        return ink(self.d, x + 10, y, 40, PANEL_BORDER) > INK

    def option_chosen(self, w, option):
        """The option's radio mark holds its dot."""
        x, y = self.panel_point(w, option[0], option[1], 6, 6)
        return ink(self.d, x, y, 3, 3) > INK

    def remind(self, w):
        """"Remind At" a few seconds ahead, then "Hide Till Reminder". Each step
        is seen done before the next; on a machine too busy to set the time
        before it comes, the note is not hidden (the reminder would be
        tomorrow's)."""
        # Every click of it lands somewhere on the note: no window above may
        # lie over any part (a kept-above note's strip under the point meant
        # for this one's "Set Reminders" would hide or close that note).
        if not self.reach(w, *self.whole(w)):
            return
        self.d.click(*self.title_button(w, REMINDERS))
        try:
            self.d.wait_for(lambda: self.panel_shown(w), 5, what="the reminder panel shown")
        except TimeoutError:
            self.count("remind, panel not shown")
            return
        due = int(time.time()) + 12
        field = self.panel_point(w, TEXT3[0], TEXT3[1], px(TEXT3[2]) // 2, px(TEXT3[3]) // 2)
        typed = time.strftime("%H:%M:%S", time.localtime(due))
        self.d.click(*field)
        time.sleep(0.1)
        self.d.key("ctrl+a")
        self.d.type_text(typed)
        self.d.click(*self.panel_point(w, OPTION2[0], OPTION2[1], 8, 7))
        # What the field holds, so that a time typed elsewhere is not taken
        # for a reminder that did not fire.
        held = self.copied(field, "field %d" % w)
        chosen = self.option_chosen(w, OPTION2)
        self.d.click(*self.panel_point(w, LABEL4[0], LABEL4[1], 5, 5))
        try:
            self.d.wait_for(lambda: not self.panel_shown(w), 5, what="the reminder panel closed")
        except TimeoutError:
            self.count("remind, panel not closed")
            return
        if held != typed:
            self.count("remind, the field did not hold the time typed")
            self.field_misses.append({"window": w, "typed": typed, "held": held})
            return
        if not chosen:
            self.count("remind, Remind At not chosen")
            return
        if time.time() > due - 2:
            self.count("remind, set too late")
            return
        self.d.click(*self.title_button(w, HIDE))
        try:
            self.d.wait_for(lambda: not self.d.mapped(w), 5, what="the note hidden")
        except TimeoutError:
            self.count("remind, not hidden")
            return
        self.hidden[w] = due
        self.count("remind")

    def tray_menu(self):
        icons = [i for i in self.d.tray_icons_of(self.proc.pid) if i["mapped"] and i["geometry"]]
        if not icons:
            self.count("tray-missing")
            return
        x, y, w, h = icons[0]["geometry"]
        self.d.click(x + w // 2, y + h // 2, button=3)
        time.sleep(0.4)
        if self.rng.random() < 0.5:
            self.d.key("Down", "Down", "Down", "Down", "Return")  # Restore
            self.count("tray-restore")
        else:
            self.d.key("Escape")
            self.count("tray-dismiss")

    def check_reminders(self, final=False):
        for w, due in list(self.hidden.items()):
            if self.d.mapped(w):
                del self.hidden[w]
                self.count("reminder-fired")
            elif time.time() > due + (20 if not final else 40):
                # Kept going, so that the run still gives its figures; it fails at the end.
                del self.hidden[w]
                self.not_back.append({"window": w, "due": time.strftime("%H:%M:%S", time.localtime(due))})
                self.count("reminder-not-back")

    # -- the run

    def run(self):
        self.start()
        for _ in range(self.args.notes):
            w = self.create()
            self.d.run(["xdotool", "windowmove", str(w), str(self.rng.randint(0, AREA[2])),
                        str(self.rng.randint(0, AREA[3]))], check=False)
        for w in self.notes:
            self.set_text(w)
        for w in self.notes:
            self.front(w)
            self.paste(w, replace=False)
            self.warm_up(w)
        self.tray_menu()
        t0 = time.monotonic()
        rss, cpu = sample(self.proc.pid)
        self.samples.append({"minute": 0, "rss_kib": rss, "cpu_s": cpu, "cpu_pct": None,
                             "chars_held": self.chars_held(), "memory_kib": memory(self.proc.pid)})
        actions = [(self.click, 20), (self.drag, 12), (self.type_more, 14), (self.paste, 4), (self.roll, 8),
                   (self.keep_above, 6), (self.remind, 3)]
        weights = [a[1] for a in actions]
        next_sample = 60
        while time.monotonic() - t0 < self.args.minutes * 60:
            if self.proc.poll() is not None:
                raise AssertionError("the program ended (%s):\n%s" % (self.proc.returncode, Desk.log(self.proc)))
            self.check_reminders()
            if self.rng.random() < 0.04:
                self.tray_menu()
            else:
                usable = [w for w in self.notes if self.usable(w)]
                action = self.rng.choices([a[0] for a in actions], weights)[0]
                if action == self.roll:
                    usable = [w for w in self.notes if w not in self.hidden]
                if usable:
                    action(self.rng.choice(usable))
            if time.monotonic() - t0 >= next_sample:
                rss, cpu = sample(self.proc.pid)
                last = self.samples[-1]
                self.samples.append({"minute": round((time.monotonic() - t0) / 60, 2), "rss_kib": rss, "cpu_s": cpu,
                                     "cpu_pct": round(100 * (cpu - last["cpu_s"]) / 60, 2),
                                     "chars_held": self.chars_held(), "memory_kib": memory(self.proc.pid)})
                print("minute %d: VmRSS %d KiB, CPU %.1f %%" % (next_sample // 60, rss, self.samples[-1]["cpu_pct"]),
                      flush=True)
                next_sample += 60
        self.finish()

    def clipboard(self):
        return self.d.run([self.paste_bin, "read"], timeout=30).stdout

    def own_clipboard_for_pastes(self):
        """The text every paste pastes, on the clipboard again."""
        if getattr(self, "paster", None):
            self.d.kill(self.paster)
        self.paster = self.d.start([self.paste_bin, "line", str(PASTE_CHARS / 1e6), str(self.args.minutes * 60 + 900)])
        self.d.wait_for(lambda: self.clipboard() == paste_text(PASTE_CHARS), 15, interval=0.2,
                        what="the paste's text on the clipboard")

    def copied(self, at, tag, before=None, settle=0.1, wait=3, then_pastes=True):
        """The text of the field at a point, through the clipboard. A marker
        owns it first, so a copy that did not reach the field reads as the
        marker, never as an earlier text: None then. `before` runs once the
        marker owns it; with then_pastes, the paste's text is put back after."""
        marker = "soak marker %s" % tag
        holder = self.d.start([self.paste_bin, "hold", marker, "120"])
        try:
            self.d.wait_for(lambda: self.clipboard() == marker, 15, interval=0.2,
                            what="the marker owning the clipboard")
            if before:
                before()
            self.d.click(*at)
            time.sleep(settle)
            self.d.key("ctrl+a", "ctrl+c")
            try:
                return self.d.wait_for(lambda: (lambda t: t if t != marker else None)(self.clipboard()), wait,
                                       interval=0.2, what="the field's text on the clipboard")
            except TimeoutError:
                return None
        finally:
            self.d.kill(holder)
            if then_pastes:
                self.own_clipboard_for_pastes()

    def close_panel(self, w, what):
        self.front(w)
        if not self.panel_shown(w):
            return
        self.d.click(*self.panel_point(w, LABEL4[0], LABEL4[1], 5, 5))
        self.count("%s, reminder panel open first" % what)
        try:
            self.d.wait_for(lambda: not self.panel_shown(w), 5, what="the reminder panel closed")
        except TimeoutError:
            self.count("%s, reminder panel not closed" % what)

    def read_text(self, w):
        """The note's text through the clipboard. A marker owns the clipboard
        first, so a copy that did not reach the note (focus elsewhere) reads
        as the marker, never as the previous note's text; then it is tried
        again, with more time."""
        # In a place no other note is, in front.
        self.d.run(["xdotool", "windowmove", str(w), str(READ_AT[0]), str(READ_AT[1])], check=False)
        self.d.wait_for(lambda: self.geometry(w)[:2] == READ_AT, 5, what="the note in the reading place")
        self.front(w)
        # Nothing may lie over the text box: the reminder panel closed (it lies
        # over the strip too, roll button and all), then the roll-up undone.
        self.close_panel(w, "read")
        for attempt in range(3):
            if not self.is_rolled(w):
                break
            if attempt == 2:
                self.d.screenshot(os.path.join(self.args.shots, "soak-rolled-%d.png" % w))
            self.front(w)
            self.d.click(*self.title_button(w, ROLL))
            self.count("read, rolled up first")
            try:
                self.d.wait_for(lambda: not self.is_rolled(w), 3, what="the note rolled down")
            except TimeoutError:
                self.count("read, roll-down not seen")
        self.close_panel(w, "read")

        def active():
            self.front(w)
            try:
                self.d.wait_for(lambda: self.d.active_window() == w, 3, what="the note active")
            except TimeoutError:
                self.count("read, note not active")

        text = None
        for attempt in range(4):
            text = self.copied(self.client(w, *TEXT_POINT), "%d %d" % (w, attempt), before=active,
                               settle=0.1 + 0.3 * attempt, wait=3 + 2 * attempt, then_pastes=False)
            if text is not None:
                break
            self.count("read retried")
        self.d.run(["xdotool", "windowmove", str(w), str(self.rng.randint(0, READ_AT[0] - NOTE_SIZE[0] - 10)),
                    str(READ_AT[1])], check=False)
        if text is None:
            self.misses.append({"window": w, "geometry": self.geometry(w), "rolled": self.is_rolled(w),
                                "panel": self.panel_shown(w), "active": self.d.active_window(),
                                "above": w in self.above})
            self.d.screenshot(os.path.join(self.args.shots, "soak-miss-%d.png" % w))
        return text if text is not None else "(the copy never reached the note)"

    def finish(self):
        deadline = time.time() + 60
        while self.hidden and time.time() < deadline:
            self.check_reminders(final=True)
            time.sleep(0.5)
        for w in self.notes:
            if w not in self.hidden and self.is_rolled(w):
                self.roll(w)
        time.sleep(0.5)
        lost = [w for w in self.notes if not self.d.mapped(w)]
        self.lost_closed = [w for w in lost if not self.d.exists(w)]
        # Every note left of the reading place first.
        for w in self.notes:
            g = self.geometry(w)
            if g and g[0] + g[2] > READ_AT[0]:
                self.d.run(["xdotool", "windowmove", str(w), str(self.rng.randint(0, READ_AT[0] - g[2] - 10)),
                            str(g[1])], check=False)
        time.sleep(0.5)
        wrong = []
        for w in self.notes:
            if w in lost:
                continue
            got = self.read_text(w)
            if got != self.text[w]:
                wrong.append((w, len(got), len(self.text[w]), got[:60], self.text[w][:60]))
        self.result = {"notes": len(self.notes), "lost": lost, "lost_closed": self.lost_closed,
                       "not_back_at_reminder": self.not_back, "wrong_text": wrong,
                       "copy_missed": self.misses, "reminder_field_missed": self.field_misses,
                       "counts": self.counts,
                       "samples": self.samples, "alive": self.proc.poll() is None}


def verdict(result):
    after = [s["rss_kib"] for s in result["samples"] if s["minute"] >= 5]
    spread = (max(after) - min(after)) / min(after) * 100 if after else None
    result["rss_spread_after_5_min_pct"] = spread
    ok = (result["alive"] and not result["lost"] and not result["not_back_at_reminder"] and not result["wrong_text"]
          and spread is not None and spread <= 5)
    return ok


def print_samples(samples):
    """The run's samples as the table docs/reliability.md shows."""
    print("| minute | VmRSS KiB | heap | files | shared | CPU % of a core | characters held |\n"
          "|---:|---:|---:|---:|---:|---:|---:|")
    for smp in samples:
        m = smp["memory_kib"]
        print("| %s | %d | %d | %d | %d | %s | %d |" % (
            smp["minute"], smp["rss_kib"], m["RssAnon"], m["RssFile"], m["RssShmem"],
            "—" if smp["cpu_pct"] is None else smp["cpu_pct"], smp["chars_held"]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--notes", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out")
    ap.add_argument("--shots", default="/tmp", help="where a screenshot of each missed copy goes")
    args = ap.parse_args()
    with Desk("bottom") as d:
        s = Soak(d, args)
        try:
            s.run()
        finally:
            if getattr(s, "paster", None):
                d.kill(s.paster)
            if getattr(s, "proc", None) and s.proc.poll() is None:
                d.kill(s.proc)
    result = s.result
    ok = verdict(result)
    result.update({"minutes": args.minutes, "seed": args.seed, "ok": ok,
                   "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())})
    if args.out:
        with open(args.out, "w") as f:
            json.dump(result, f, indent=1)
    print(json.dumps({k: v for k, v in result.items() if k != "samples"}, indent=1))
    print_samples(result["samples"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
