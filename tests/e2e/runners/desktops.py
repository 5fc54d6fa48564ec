#!/usr/bin/env python3
"""One scenario on every desktop that starts here, as a person goes through
it: start, placement, Create, opacity, keep-above, drag, grip, roll-up, hide
till a reminder and back in place, tray menu, Exit. Each step is measured
and reported, never stopped at: a desktop that fails one step still shows
the rest. Writes the matrix into docs/desktops.md between its markers.

    desktops.py [--only NAME,...] [--runs N] [--out docs/desktops.md]
        --runs N: the scenario N times on each desk; each cell then says in
        how many runs the step went as designed. Desks not run keep their
        columns from the last time.
    desktops.py --wayland-inside sway|kwin_wayland|mutter RESULT.json   (itself, in a namespace)
"""

import glob
import json
import math
import os
import platform
import re
import shutil
import signal
import string
import subprocess
import sys
import tempfile
import time

from harness import desk
from harness.desk import Desk
from harness.desk_ready import wm_ready
from harness import tray as t
from harness import reminder_seen
from harness import focus_handoff
from harness import wayland_input
from harness import workspaces
from harness.notes import ABOVE, CLOSE, HIDE, LABEL4, OPTION2, REMINDERS, ROLL, SKIP_TASKBAR, ON_TOP, TEXT3, NotesTest
from harness.screens import launcher_corner
from harness.constants import (BACK_COLOUR, DOUBLE_CLICK_GAP, END_TIMEOUT, LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE,
                               OPACITY_150, ROLLED_HEIGHT, blend)

FOCUS_ROW = "focus after Close / Hide / colour dialog"
WORKSPACES_ROW = "workspaces"
KEY_ROW = "window key held by another program"
# The section it writes, its prose and its place for the figures.
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "desktops.md.in")
BEGIN = "<!-- desktops:begin (written by make desktops) -->"
END = "<!-- desktops:end -->"
# Debian 12's matrix is the section above; another release's has a section
# of its own after it, written by the same run inside a root of that release.
FIRST_RELEASE = "12"
RELEASE_TARGETS = {"13": "make desktops-debian13"}


def markers(release=FIRST_RELEASE):
    """The begin and end markers of a release's matrix section."""
    if release == FIRST_RELEASE:
        return BEGIN, END
    return ("<!-- desktops-debian%s:begin (written by %s) -->" % (
        release, RELEASE_TARGETS.get(release, "make desktops on Debian %s" % release)),
        "<!-- desktops-debian%s:end -->" % release)


def running_release():
    """The Debian release this runs on ("12", "13"), from /etc/os-release."""
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("VERSION_ID="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return FIRST_RELEASE


STEPS = ["start", "placement", "frameless, off the task list", "Create", "opacity", "keep-above", "drag",
         "grip", "roll-up", "hide till a reminder, back in place", "reminder seen", WORKSPACES_ROW, FOCUS_ROW,
         "tray menu", "Exit", KEY_ROW, "two screens"]
EXIT_ROW = 4  # "Exit" among the tray menu's commands


class Helper(NotesTest):
    """NotesTest's places and clicks, without a test run around them."""

    def runTest(self):
        pass


class Scenario:
    def __init__(self, d, shots):
        self.d = d
        self.h = Helper()
        self.h.d = d
        self.h.shots = shots
        os.makedirs(shots, exist_ok=True)
        self.h.notes = []
        self.results = {}
        self.note = None

    def record(self, step, ok, value):
        self.results[step] = {"ok": ok, "value": value}

    def step(self, name, fn):
        try:
            ok, value = fn()
        except Exception as e:  # a failed step is a measured result
            ok, value = False, "%s: %s" % (type(e).__name__, str(e).splitlines()[0][:120] if str(e) else "")
            if "unable to read X window image" in str(e):
                ok, value = None, "not measured: the screen cannot be read here (XWayland's root)"
        self.record(name, ok, value)
        return ok

    # -- the steps

    def start(self):
        began = time.monotonic()
        self.proc = self.d.start([desk.program_path()], env={"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        self.h.proc = self.proc
        self.launcher = self.d.wait_for(lambda: self.d.client_windows(self.proc.pid) or self.named_window(),
                                        20, what="the launcher mapped")[0]
        self.h.launcher = self.launcher
        self.d.wait_for(lambda: self.d.geometry(self.launcher)[2:] == LAUNCHER_SIZE, 10, what="its size")
        return True, "launcher mapped in %.1f s" % (time.monotonic() - began)

    def named_window(self):
        """A compositor that keeps no client list: the program's mapped windows."""
        return [w for w in self.d.windows(self.proc.pid) if (self.d.geometry(w) or (0, 0, 0, 0))[2:] == LAUNCHER_SIZE]

    def work_area(self):
        kind = getattr(self.d, "kind", None)
        wa = self.d._safe(kind.published_workarea) if kind else self.d.compositor_work_area()
        return wa or (0, 0) + self.d.screen

    def launcher_area(self):
        """The work area, less a panel's window drawn beyond its strut."""
        kind = getattr(self.d, "kind", None)
        return (self.d._safe(kind.launcher_area) if kind else None) or self.work_area()

    def placement(self):
        x, y, w, h = area = self.launcher_area()
        expected = (x + w - LAUNCHER_SIZE[0], y + h - LAUNCHER_SIZE[1]) + LAUNCHER_SIZE
        try:
            self.d.wait_for(lambda: self.d.geometry(self.launcher) == expected, 3)
        except TimeoutError:
            pass
        g = self.d.geometry(self.launcher)
        work = self.work_area()
        beside = "" if tuple(area) == tuple(work) else " beside the panel's window (the work area %s)" % fmt(work)
        return g == expected, "%s, corner of the work area %s%s" % (fmt(g), fmt(area), beside)

    def frameless(self):
        g, outer = self.d.geometry(self.launcher), self.d.outer_geometry(self.launcher)
        state = self.d.net_wm_state(self.launcher)
        listed = self.d.in_taskbar(self.launcher) if self.d.panel_window() else None
        ok = outer == g and SKIP_TASKBAR in state and not listed
        return ok, "frame %s; %s; task list: %s" % (
            "none" if outer == g else fmt(outer), "skip-taskbar" if SKIP_TASKBAR in state else "state " + short(state),
            {None: "none here", True: "listed", False: "not listed"}[listed])

    def focus_after(self):
        try:
            found = focus_handoff.measure(self.h)
        except Exception:
            self.shot("focus-failed")
            raise
        return found["ok"], found["text"]

    def create(self):
        self.note = self.h.create_note()
        g = self.d.geometry(self.note)
        ok = g[2:] == NOTE_SIZE and self.d.outer_geometry(self.note) == g
        return ok, "%s%s" % (fmt(g), "" if self.d.outer_geometry(self.note) == g else ", framed")

    def opacity(self):
        value = self.d.opacity(self.note)
        point = self.h.client_point(self.note, 6, 100)
        # Blended over what is beside the note (kwin paints no root background).
        nx, ny, _, _ = self.d.geometry(self.note)
        under = self.d.pixel(nx - 4, ny + 100)
        want = blend(BACK_COLOUR, under=under)
        try:
            self.d.wait_for(lambda: Desk.colour_near(self.d.pixel(*point), want), 3)
        except TimeoutError:
            pass
        seen = self.d.pixel(*point)
        drawn = Desk.colour_near(seen, want)
        return value == OPACITY_150 and drawn, "property %s; drawn %s (150/255 over #%02X%02X%02X: %s)" % (
            "150/255" if value == OPACITY_150 else value, "#%02X%02X%02X" % seen, under[0], under[1], under[2],
            "#%02X%02X%02X" % want)

    def keep_above(self):
        """By the strip button of the note, then at creation: a note made with
        the launcher's on-top box ticked, closed again, the box cleared."""
        self.h.press_title_button(self.note, ON_TOP)
        try:
            self.d.wait_for(lambda: ABOVE in self.d.net_wm_state(self.note), 3)
        except TimeoutError:
            pass
        state = self.d.net_wm_state(self.note)
        supported = ABOVE in self.d._safe(lambda x: x.atoms(x.root, "_NET_SUPPORTED"), [])
        if ABOVE not in state and not supported:
            return None, "not offered: no _NET_WM_STATE_ABOVE in _NET_SUPPORTED; state %s" % short(state)
        at_creation, created = self.created_above()
        return ABOVE in state and at_creation, "state %s; at creation: %s" % (short(state), created)

    def created_above(self):
        self.h.tick_on_top()
        try:
            note = self.h.create_note()
        except TimeoutError as e:
            return False, str(e).splitlines()[0]
        try:
            self.d.wait_for(lambda: ABOVE in self.d.net_wm_state(note), 3)
        except TimeoutError:
            pass
        state = self.d.net_wm_state(note)
        self.h.press_title_button(note, CLOSE)
        closed = True
        try:
            self.d.wait_for(lambda: not self.d.exists(note), 5)
        except TimeoutError:
            closed = False
        self.h.notes.remove(note)
        self.h.tick_on_top()
        return ABOVE in state and closed, "state %s%s" % (short(state), "" if closed else "; not closed")

    def drag(self):
        x0, y0, w, h = self.d.geometry(self.note)
        # Towards the middle of the screen, whichever way that is.
        dx = 80 if x0 + w // 2 < self.d.screen[0] // 2 else -80
        dy = 60 if y0 + h // 2 < self.d.screen[1] // 2 else -60
        sx, sy = self.h.client_point(self.note, 6, 60)
        self.d.drag(sx, sy, sx + dx, sy + dy, steps=8)
        try:
            self.d.wait_for(lambda: self.d.geometry(self.note)[:2] == (x0 + dx, y0 + dy), 3)
        except TimeoutError:
            pass
        x, y, _, _ = self.d.geometry(self.note)
        moved = "moved by %+d, %+d of %+d, %+d" % (x - x0, y - y0, dx, dy)
        if isinstance(self.d, WaylandDesk) and (x - x0, y - y0) == (dx - NUDGE[0], dy - NUDGE[1]):
            # The compositor's move starts from where its pointer is when the
            # program asks for it: after the first motion, which it never sees.
            return True, moved + " (all but the first motion, %+d, %+d)" % NUDGE
        return (x - x0, y - y0) == (dx, dy), moved

    def grip(self):
        _, _, w0, h0 = self.d.geometry(self.note)
        gx, gy = self.h.grip_centre(self.note)
        self.d.drag(gx, gy, gx + 50, gy + 40, steps=8)
        try:
            self.d.wait_for(lambda: self.d.geometry(self.note)[2:] == (w0 + 50, h0 + 40), 3)
        except TimeoutError:
            pass
        _, _, w, h = self.d.geometry(self.note)
        return (w, h) == (w0 + 50, h0 + 40), "%d x %d from %d x %d (+50, +40 asked)" % (w, h, w0, h0)

    def roll_up(self):
        before = self.d.geometry(self.note)
        self.h.press_title_button(self.note, ROLL)
        try:
            self.d.wait_for(lambda: self.d.geometry(self.note)[3] == ROLLED_HEIGHT, 3)
        except TimeoutError:
            pass
        rolled = self.d.geometry(self.note)
        self.h.press_title_button(self.note, ROLL)
        try:
            self.d.wait_for(lambda: self.d.geometry(self.note) == before, 3)
        except TimeoutError:
            pass
        back = self.d.geometry(self.note)
        value = "rolled %d px high, then %s" % (rolled[3], "back" if back == before else fmt(back))
        if back[2:] != before[2:] and "SWAYSOCK" in self.d.env:
            # Sized back through sway, so that the next steps have the whole note.
            subprocess.run(["swaymsg", "-s", self.d.env["SWAYSOCK"], "[id=%d] resize set %d px %d px" % (
                self.note, before[2], before[3])], capture_output=True, timeout=10)
            try:
                self.d.wait_for(lambda: self.d.geometry(self.note)[2:] == before[2:], 3)
                value += "; sized back through sway for the next steps"
            except TimeoutError:
                value += "; not sized back"
        return rolled[3] == ROLLED_HEIGHT and back == before, value

    def hide_and_remind(self):
        note = self.note
        before = self.d.geometry(note)
        # Worked without looking where the screen cannot be read (see reminder_seen).
        readable = reminder_seen.screen_readable(self.d)
        self.h.press_title_button(note, REMINDERS)
        reminder_seen.wait_panel(self.h, note, True, readable, "the reminder panel")
        moment = math.ceil(time.time()) + 4
        self.h.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
        self.h.panel_click(note, OPTION2)
        self.h.panel_click(note, LABEL4, dx=5, dy=5)
        reminder_seen.wait_panel(self.h, note, False, readable, "the panel closed")
        self.h.press_title_button(note, HIDE)
        self.d.wait_for(lambda: not self.d.mapped(note), 5, what="the note hidden")
        hidden = time.time() < moment
        self.d.wait_for(lambda: self.d.mapped(note), moment - time.time() + 10, what="the note back")
        after = t.wait_stable(lambda: self.d.geometry(note))  # where the window manager leaves it
        ok = hidden and after == before
        return ok, "back %s%s" % ("in place" if after == before else "at %s, was %s" % (fmt(after), fmt(before)),
                                  "" if hidden else " (hidden too late to tell)")

    def reminder_seen(self):
        """Hidden till a reminder while an active xmessage covers its place:
        back above it, the focus left in it."""
        released = ""
        if ABOVE in self.d.net_wm_state(self.note):
            # Kept above since the keep-above step: released, as a note of its
            # own. A window manager that offers no keep-above (i3) leaves the
            # state the program wrote before the map as it was, and never
            # kept the note above.
            self.h.press_title_button(self.note, ON_TOP)
            if ABOVE in self.d._safe(lambda x: x.atoms(x.root, "_NET_SUPPORTED"), []):
                self.d.wait_for(lambda: ABOVE not in self.d.net_wm_state(self.note), 5, what="keep-above released")
            else:
                released = "keep-above not offered, released in the note only; "
        seen = reminder_seen.cover_and_remind(self.h, self.note)
        self.shot("reminder-seen")
        self.d.kill(seen["cover_proc"])
        return seen["ok"], released + seen["text"]

    # Seconds from the first reminder typed to its moment: time for a second
    # note, its reminder, the switch and the window the user works in there.
    WORKSPACE_LEADS = (30, 60)

    def set_reminder(self, note, moment, readable):
        """"Remind At" moment typed into the note's reminder panel, the panel closed."""
        self.h.press_title_button(note, REMINDERS)
        reminder_seen.wait_panel(self.h, note, True, readable, "the reminder panel")
        self.h.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
        self.h.panel_click(note, OPTION2)
        self.h.panel_click(note, LABEL4, dx=5, dy=5)
        reminder_seen.wait_panel(self.h, note, False, readable, "the panel closed")

    def launcher_seen(self, ws, readable):
        """Whether the launcher is on the workspace shown, and drawn there
        where the screen can be read: (ok, words)."""
        def seen():
            on = ws.seen(self.launcher)
            return on[0] and (not readable or self.h.launcher_in_place())
        try:
            self.d.wait_for(seen, 5)
        except TimeoutError:
            pass
        on, where = ws.seen(self.launcher)
        if not on or not readable:
            return on, where
        drawn = self.h.launcher_in_place()
        return drawn, where + (", drawn" if drawn else ", not drawn there")

    def workspaces(self):
        """The user goes to the second workspace: the launcher is there; a
        shown note and a hidden one, left on the first, whose reminders fire
        while the user works in another program's window there, come to that
        workspace in their places, above that window, the focus left in it;
        back on the first, the launcher is there too."""
        d, h = self.d, self.h
        ws = workspaces.Workspaces(d)
        had = ws.ensure(2)
        home = ws.current()
        if home is None:
            home = 0  # a window manager that publishes the one shown only once it changes
        away = 1 if home == 0 else 0
        readable = reminder_seen.screen_readable(d)
        shown, hidden, cover = self.note, None, None
        try:
            for lead in self.WORKSPACE_LEADS:
                moment = math.ceil(time.time()) + lead
                self.set_reminder(shown, moment, readable)
                if hidden is None:
                    hidden = h.create_note()
                self.set_reminder(hidden, moment, readable)
                places = {shown: d.geometry(shown), hidden: d.geometry(hidden)}
                h.press_title_button(hidden, HIDE)
                d.wait_for(lambda: not d.mapped(hidden), 5, what="the note hidden")
                # The focus handed on as the note went, before the user moves on:
                # an activation that came after the switch would take the user back.
                mine = set(d.windows(self.proc.pid))
                try:
                    d.wait_for(lambda: focus_handoff.input_focus(d) in mine, 5)
                except TimeoutError:
                    pass
                t.wait_stable(lambda: (d.active_window(), focus_handoff.input_focus(d)))
                ws.switch(away)
                launcher_there = self.launcher_seen(ws, readable)
                self.shot("workspace-2")
                xs = [g[0] for g in places.values()] + [g[0] + g[2] for g in places.values()]
                ys = [g[1] for g in places.values()] + [g[1] + g[3] for g in places.values()]
                cover_proc, cover = reminder_seen.cover(h, (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)))
                if time.time() < moment - 0.5:
                    break
                # Too late to tell: both fire; again, with more time.
                d.wait_for(lambda: d.mapped(hidden), moment - time.time() + 20, what="the hidden note back")
                d.kill(cover_proc)
                cover = None
                ws.switch(home)
            else:
                return None, "not measured: could not go to the other workspace before the reminders were due"

            def arrived():
                return all(ws.seen(w)[0] for w in (shown, hidden))
            try:
                d.wait_for(arrived, moment - time.time() + 10)
            except TimeoutError:
                pass
            time.sleep(0.5)  # a window manager that hands the focus on late
            self.shot("workspace-2-reminders")
            stacking = d.stacking()
            words, ok = [], launcher_there[0]
            for name, w in (("the shown note", shown), ("the hidden note", hidden)):
                on, where = ws.seen(w)
                g = d.geometry(w)
                in_place = g == places[w]
                above = None
                if getattr(d, "draws_x_stacking", True) and w in stacking and cover in stacking:
                    above = stacking.index(w) > stacking.index(cover)
                ok = ok and on and in_place and above is not False
                words.append("%s %s, %s%s" % (
                    name, where, "in place" if in_place else "at %s, was %s" % (fmt(g), fmt(places[w])),
                    {True: ", above xmessage", False: ", below xmessage", None: ""}[above]))
            active = d.active_window()
            focus = focus_handoff.input_focus(d)
            kept = active == cover and focus not in set(d.windows(self.proc.pid))
            ok = ok and kept
            focus_words = "the focus kept by xmessage" if kept else "the focus moved (active: %s, input focus: %s)" % (
                focus_handoff.name_of(h, active, {cover: "xmessage", shown: "the shown note",
                                                  hidden: "the hidden note", self.launcher: "the launcher"}),
                focus_handoff.name_of(h, focus, {cover: "xmessage", shown: "the shown note",
                                                 hidden: "the hidden note", self.launcher: "the launcher"}))
            d.kill(cover_proc)
            cover = None
            after_there = self.launcher_seen(ws, readable)
            ws.switch(home)
            back_home = self.launcher_seen(ws, readable)
            ok = ok and after_there[0] and back_home[0]
            return ok, "%s; on workspace %d: the launcher %s%s; %s; %s; back on %d: the launcher %s" % (
                had, away + 1, launcher_there[1],
                "" if after_there[0] == launcher_there[0] else ", then %s" % after_there[1],
                "; ".join(words), focus_words, home + 1, back_home[1])
        except Exception:
            self.shot("workspaces-failed")
            raise
        finally:
            if cover is not None:
                d.kill(cover_proc)
            if ws.current() != home:
                try:
                    ws.switch(home)
                except (TimeoutError, RuntimeError):
                    pass

    def status_tray_menu(self):
        """A bar that the tests' pointer reaches (waybar on sway): a right
        click on the icon, the menu it draws read off the screen, Load
        chosen from it; Exit is chosen from it in the Exit step."""
        d = self.d
        items = d.wait_for(lambda: d.status_items_of(self.proc.pid), 10, what="the item registered")
        icon = d.wait_for(d.bar_icon, 10, what="the icon drawn in the bar")
        notes = len(d.client_windows(self.proc.pid))
        box = self.open_bar_menu(icon)
        self.shot("tray-menu")
        commands = text_bands(d.region(*box))
        if len(commands) != 5:
            return False, "%s: a menu of %d rows at %s" % (items[0].split("/")[0], len(commands), fmt(box[:2]))
        top, bottom = commands[1 + 1]  # Load
        by_keys = d.compositor_name == "gnome-shell"
        if by_keys:
            d.shell_keys("Down", "Down", "Down", "Return")
        else:
            d.compositor_click(box[0] + box[2] // 2, box[1] + (top + bottom) // 2)
        d.wait_for(lambda: len(d.client_windows(self.proc.pid)) == notes + 1, 5, what="Load making a note")
        self.menu_way = ("status", icon)
        restored = ""
        if getattr(d, "restore_in_menu", False):
            restored = "; " + self.restore_from_bar_menu(icon)
        return True, "status-notifier item; the bar draws the exported menu: 5 commands at %s; Load %smade a note%s" % (
            fmt(box[:2]), "(Down, Down, Down, Return) " if by_keys else "", restored)

    def restore_from_bar_menu(self, icon):
        """The launcher minimized (the program then hides it), brought back
        by the bar menu's Restore."""
        d = self.d
        d.run(["xdotool", "windowminimize", str(self.launcher)])
        d.wait_for(lambda: not d.mapped(self.launcher), 5, what="the launcher hidden once minimized")
        box = self.open_bar_menu(icon)
        top, bottom = text_bands(d.region(*box))[3]  # Restore
        d.compositor_click(box[0] + box[2] // 2, box[1] + (top + bottom) // 2)
        d.wait_for(lambda: d.mapped(self.launcher), 5, what="Restore showing the launcher")
        return "Restore showed the minimized launcher again"

    def open_bar_menu(self, icon):
        """A right click on the bar's icon (on gnome-shell, whose pointer the
        tests cannot place, the keyboard: the top bar focused, on to the icon,
        Space); the box of the menu drawn (what changed in the quarter of the
        screen where the menu opens)."""
        d = self.d
        top = icon[1] < d.screen[1] // 2
        area = (d.screen[0] // 2, 0 if top else d.screen[1] // 2, d.screen[0] // 2, d.screen[1] // 2)
        inside = (icon[0] - area[0], icon[1] - area[1], icon[2], icon[3])
        if d.compositor_name == "gnome-shell":
            # The top bar's button around the icon lights up as it opens the menu.
            inside = (inside[0] - 12, inside[1] - 12, inside[2] + 24, inside[3] + 24)

        def box():
            b = changed_box(before, d.region(*area), (inside[0] + inside[2] // 2,
                                                      inside[1] + (inside[3] if top else 0)), exclude=inside)
            return b and (b[0] + area[0], b[1] + area[1], b[2], b[3])
        before = d.region(*area)
        time.sleep(DOUBLE_CLICK_GAP)
        if d.compositor_name == "gnome-shell":
            # Ctrl+Alt+Tab focuses the top bar's first button; the status
            # icons come after the clock.
            d.shell_keys("ctrl+alt+Tab", "Right", "Right", "space")
        else:
            d.compositor_click(*t.centre(icon), button=3)
        d.wait_for(box, 5, what="the bar's menu")
        found = t.wait_stable(box)
        return d.menu_inside(found) if hasattr(d, "menu_inside") else found

    def tray_menu(self):
        ok, value = self.tray_menu_used()
        # What the host asked of the item and its menu must all be answered:
        # Qt says on standard error what it could not.
        unanswered = [line.strip() for line in Desk.log(self.proc).splitlines()
                      if "QDBusConnection" in line or "Could not find slot" in line]
        if unanswered:
            return False, "%s; standard error: %s" % (value, unanswered[0][:140])
        return ok, value

    def tray_menu_used(self):
        if getattr(self.d, "bar_icon", None) and self.d.bar and (
                not isinstance(self.d, PanelTrayDesk) or self.d.status_items_of_if_watched(self.proc.pid)):
            return self.status_tray_menu()
        icons = t.docked(self.d, self.proc.pid) if self.d.panel_window() else []
        if not icons and isinstance(self.d, PanelTrayDesk):
            # An XEmbed icon that the shell draws itself (Cinnamon's): found by its colours.
            icon = self.d.wait_for(self.d.bar_icon, 10, what="the icon drawn in the panel")
            icons = [{"geometry": icon}]
        if not icons:
            items = self.d.status_items_of(self.proc.pid) if getattr(self.d, "bus", None) else []
            if items:
                self.menu_way = None
                return None, "a status-notifier item (%s); its menu: see Tray menus" % items[0].split("/")[0]
            if not self.d._safe(lambda x: x.selection_owner("_NET_SYSTEM_TRAY_S0")):
                self.menu_way = None
                return None, "no tray on this desk"
            return False, "no icon docked"
        self.icon = icons[0]
        time.sleep(DOUBLE_CLICK_GAP)
        self.d.click(*t.centre(self.icon["geometry"]), button=3)
        menu = t.wait_menu(self.d, self.proc.pid, what="the tray menu", timeout=5)
        g = t.wait_stable(lambda: self.d.geometry(menu))
        rows = t.wait_stable(lambda: t.menu_layout(t.grab(self.d, g)))
        commands = [(top, bottom) for kind, top, bottom in rows if kind == "text"]
        self.menu_way = (g, commands)
        return len(commands) == 5, "XEmbed icon; menu of %d commands at %s" % (len(commands), fmt(g[:2]))

    def exit(self):
        windows = self.d.client_windows(self.proc.pid)
        if getattr(self, "menu_way", None) and self.menu_way[0] == "status":
            d, icon = self.d, self.menu_way[1]
            box = self.open_bar_menu(icon)
            commands = text_bands(d.region(*box))
            top, bottom = commands[EXIT_ROW]
            if d.compositor_name == "gnome-shell":
                d.shell_keys(*["Down"] * (EXIT_ROW + 1), "Return")
            else:
                d.compositor_click(box[0] + box[2] // 2, box[1] + (top + bottom) // 2)
            code = self.proc.wait(END_TIMEOUT)
            left = [w for w in windows if d.exists(w)]
            items = d.wait_for(lambda: not d.status_items(), 5, what="the item unregistered") and d.status_items()
            ok = code == 0 and not left and not items
            return ok, "Exit from the bar's menu: status %d, %d windows and %d items left" % (
                code, len(left), len(items))
        if getattr(self, "menu_way", None):
            (x, y, w, _h), commands = self.menu_way
            top, bottom = commands[EXIT_ROW]
            self.d.click(x + w // 2, y + (top + bottom) // 2)
            how = "Exit from the tray menu"
        else:
            os.killpg(self.proc.pid, signal.SIGTERM)
            how = "no menu: SIGTERM"
        code = self.proc.wait(END_TIMEOUT)
        left = [w for w in windows if self.d.exists(w)]
        icons = t.docked(self.d, self.proc.pid) if self.d.panel_window() else []
        ok = code == 0 and not left and not icons
        if ok and not how.startswith("Exit"):
            ok = None  # no menu to exit from; the ending itself is sound
        return ok, "%s: status %d, %d windows and %d icons left" % (how, code, len(left), len(icons))

    def pointer_followed(self):
        """Whether the window manager's moves follow the pointer the scenario drives."""
        if not isinstance(self.d, WaylandDesk):
            return True
        try:
            self.d.pointer()
            return True
        except (LookupError, RuntimeError, OSError):
            return False

    def shot(self, name, window=None):
        try:
            self.h.screenshot(name, window)
        except Exception:  # a picture is a help, not a step
            pass

    def run(self):
        if not self.step("start", self.start):
            return self.results
        self.step("placement", self.placement)
        self.step("frameless, off the task list", self.frameless)
        self.shot("launcher")
        # While the launcher is the program's only window: its notes come and go.
        self.step(FOCUS_ROW, self.focus_after)
        if self.step("Create", self.create):
            self.step("opacity", self.opacity)
            self.step("keep-above", self.keep_above)
            if self.pointer_followed():
                self.step("drag", self.drag)
                self.step("grip", self.grip)
                self.step("roll-up", self.roll_up)
            else:
                # Rolled before the drag: a move that the compositor starts from
                # its own pointer, which xdotool does not move, would hold the resize.
                self.step("roll-up", self.roll_up)
                self.step("drag", self.drag)
                self.step("grip", self.grip)
            self.shot("note")
            self.step("hide till a reminder, back in place", self.hide_and_remind)
            self.step("reminder seen", self.reminder_seen)
            self.step(WORKSPACES_ROW, self.workspaces)
        self.step("tray menu", self.tray_menu)
        self.step("Exit", self.exit)
        return self.results


def text_bands(pixels):
    """(top, bottom) of each band of rows that hold text, as a menu a bar
    draws in its own style shows its entries: ink far from the commonest
    colour's brightness (separators are lines close to it)."""
    counts = {}
    for row in pixels:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    ground = t._brightness(max(counts, key=counts.get))
    bands, top = [], None
    margin = 5  # the menu's border and rounded corners
    for y, row in enumerate(pixels):
        dark = margin <= y < len(pixels) - margin and any(
            abs(t._brightness(p) - ground) > 100 for p in row[margin:len(row) - margin])
        if dark and top is None:
            top = y
        elif not dark and top is not None:
            bands.append((top, y - 1))
            top = None
    if top is not None:
        bands.append((top, len(pixels) - 1))
    # A separator drawn darker (Plasma's) is a line one or two rows high.
    return [(a, b) for a, b in bands if b - a >= 3]


def changed_box(before, after, near, exclude=None):
    """The box (x, y, w, h) around the patch of changed pixels between two
    pictures that lies nearest to the point `near`, leaving out the box
    `exclude`; None when nothing changed. A patch: changed pixels that touch."""
    changed = set()
    for y, (r0, r1) in enumerate(zip(before, after)):
        for x, (a, b) in enumerate(zip(r0, r1)):
            if a != b and not (exclude and exclude[0] <= x < exclude[0] + exclude[2]
                               and exclude[1] <= y < exclude[1] + exclude[3]):
                changed.add((x, y))
    if not changed:
        return None
    start = min(changed, key=lambda p: (p[0] - near[0]) ** 2 + (p[1] - near[1]) ** 2)
    patch, todo = {start}, [start]
    while todo:
        x, y = todo.pop()
        for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if q in changed and q not in patch:
                patch.add(q)
                todo.append(q)
    xs, ys = [p[0] for p in patch], [p[1] for p in patch]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def fmt(g):
    if g is None:
        return "none"
    if len(g) == 2:
        return "%d, %d" % g
    return "%d x %d at %d, %d" % (g[2], g[3], g[0], g[1])


def short(state):
    names = [s.replace("_NET_WM_STATE_", "").lower() for s in state]
    return ", ".join(names) if names else "empty"


def version(cmd):
    try:
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=20)
        text = (r.stdout or r.stderr).strip().splitlines()
        return text[0].strip() if text else "?"
    except (OSError, subprocess.SubprocessError):
        return "?"


def package_version(name):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else None


# --------------------------------------------------------------------------
# The desktops


X11_DESKS = [
    # (name shown, desk kind, packages whose versions the matrix names)
    ("openbox + tint2", "openbox", ["openbox", "tint2", "picom"]),
    ("xfwm4 + xfce4-panel", "xfce", ["xfwm4", "xfce4-panel"]),
    ("kwin_x11 + tint2", "kwin", ["kwin-x11", "tint2"]),
    ("i3 + i3bar", "i3", ["i3-wm", "picom"]),
    ("KDE Plasma (kwin_x11 + plasmashell)", "plasma", ["plasma-workspace", "plasma-desktop", "kwin-x11"]),
    ("MATE (marco + mate-panel)", "mate", ["marco", "mate-panel"]),
    ("Cinnamon", "cinnamon", ["cinnamon", "muffin"]),
]


WAYLAND_DESKS = [
    ("sway + waybar + XWayland", "sway", "sway"),
    ("kwin_wayland + XWayland", "kwin_wayland", "kwin-wayland"),
    ("mutter + XWayland", "mutter", "mutter"),
    ("gnome-shell + AppIndicator + XWayland", "gnome-shell", "gnome-shell"),
    ("KDE Plasma on Wayland (kwin_wayland + plasmashell + XWayland)", "plasma_wayland", "plasma-workspace"),
]
# Desks run only when named with --only: Plasma's Wayland session is
# Plasma 6's (Debian 13), with kded6.
OPT_IN = set() if shutil.which("kded6") else {"plasma_wayland"}

GNOME_TRAY_EXTENSION = "ubuntu-appindicators@ubuntu.com"  # Debian's gnome-shell-extension-appindicator

# A drag on a Wayland desk begins as a person's does, with a small motion.
NUDGE = (1, 1)

# What a Plasma session tells the programs it starts (Plasma 6).
PLASMA_SESSION_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "6",
                      "DESKTOP_SESSION": "plasma"}

# The bar that a Wayland desk runs, where Debian has one and it starts.
BARS = {"sway": "waybar", "gnome-shell": "top bar", "plasma_wayland": "panel"}


class PanelTrayDesk(Desk):
    """An X11 desk whose panel draws the status-notifier items and their
    exported menus itself (Plasma's system tray): the icon is found by its
    own colours in the panel, clicked and chosen from as on the Wayland bars."""
    bar = "panel"
    compositor_name = None
    # The program's tray icon: a note in its default colour on the launcher's blue.
    ICON_COLOURS = (BACK_COLOUR, LAUNCHER_BLUE)

    def bar_icon(self):
        panel = self.panel_geometry() or self.kind.panel_strip(self.screen)
        if not panel:
            return None
        pixels = self.region(*panel)
        box = icon_box(pixels, self.ICON_COLOURS)
        return box and (panel[0] + box[0], panel[1] + box[1], box[2], box[3])

    def compositor_click(self, x, y, button=1):
        self.click(x, y, button)

    def status_items_of_if_watched(self, pid):
        """pid's status-notifier items; none where no watcher runs (Cinnamon)."""
        try:
            return self.status_items_of(pid)
        except subprocess.CalledProcessError:
            return []

    restore_in_menu = True

    def menu_inside(self, box):
        """The menu itself within what changed when it opened: the box of its
        background colour, without the shadow the window manager draws around it."""
        pixels = self.region(*box)
        counts = {}
        for row in pixels:
            for p in row:
                counts[p] = counts.get(p, 0) + 1
        ground = max(counts, key=counts.get)
        at = [(x, y) for y, row in enumerate(pixels) for x, p in enumerate(row) if p == ground]
        xs, ys = [p[0] for p in at], [p[1] for p in at]
        return box[0] + min(xs), box[1] + min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


# Desks whose panel draws the tray's menus itself.
PANEL_TRAYS = {"plasma", "mate", "cinnamon"}


def keep_logs(d, shots):
    """The desk's logs, the program's standard error among them, kept with its
    pictures: the desk's state goes when it stops."""
    import glob
    if not d or not d.state:
        return
    where = os.path.join(shots, "logs")
    os.makedirs(where, exist_ok=True)
    for f in glob.glob(os.path.join(d.state, "*.log")):
        try:
            shutil.copy(f, where)
        except OSError:
            pass


def icon_box(pixels, colours, gap=3, largest=64):
    """The box (x, y, w, h) of the program's icon in a picture of a panel:
    a patch of pixels of its colours (near ones joined across `gap`) that
    holds each of them, no bigger than an icon; None when there is none.
    Another of the panel's items in one of those colours (Plasma 6's clock
    and its highlights are blue) is not taken for it, nor joined to it."""
    at = {}
    for y, row in enumerate(pixels):
        for x, p in enumerate(row):
            for i, c in enumerate(colours):
                if Desk.colour_near(p, c, 8):
                    at[(x, y)] = i
                    break
    seen, best = set(), None
    for start in at:
        if start in seen:
            continue
        seen.add(start)
        patch, todo = [start], [start]
        while todo:
            x, y = todo.pop()
            for dx in range(-gap, gap + 1):
                for dy in range(-gap, gap + 1):
                    q = (x + dx, y + dy)
                    if q in at and q not in seen:
                        seen.add(q)
                        patch.append(q)
                        todo.append(q)
        xs, ys = [p[0] for p in patch], [p[1] for p in patch]
        w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        if len(patch) < 20 or w > largest or h > largest or len({at[p] for p in patch}) < len(colours):
            continue
        if best is None or len(patch) > best[0]:
            best = (len(patch), (min(xs), min(ys), w, h))
    return best and best[1]


def run_x11(kind, shots):
    # A desk may miss its start under load (kwin takes long): a second try.
    for attempt in (1, 2):
        try:
            d = (PanelTrayDesk if kind in PANEL_TRAYS else Desk)(kind=kind, compositor=True).begin()
            break
        except desk.DeskError:
            if attempt == 2:
                raise
    try:
        results = Scenario(d, shots).run()
        results[KEY_ROW] = key_held(d, shots)
    finally:
        keep_logs(d, shots)
        d.stop()
    results["two screens"] = two_screens(kind, shots)
    return results


def notification_server(d):
    """Whether a notification server answers on the desk's session bus: one
    owns its name, or the bus starts one when it is called (GNOME's,
    org.gnome.Shell.Notifications, owns the name only once it is asked)."""
    if not d.bus:
        return False

    def ask(method, *args):
        return d.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus." + method] + list(args), check=False).stdout
    return "boolean true" in ask("NameHasOwner", "string:org.freedesktop.Notifications") or \
        '"org.freedesktop.Notifications"' in ask("ListActivatableNames")


def key_held(d, shots):
    """Another program holds Ctrl+Alt+N when the program starts: the key the
    program takes instead, proven by moving the focus to a note with it, and
    how the user is told (the desk's notification where a server answers,
    standard error always, never a window of the program's own)."""
    holder = d.start(["/usr/bin/python3", "-m", "harness.key_holder", "ctrl+alt+n"], env={"PYTHONPATH": desk.E2E},
                     name="key-holder")
    s = Scenario(d, shots + "-key-held")
    proc = None
    try:
        d.wait_for(lambda: "held" in Desk.log(holder) or holder.poll() is not None, 10,
                   what="the other program holding Ctrl+Alt+N")
        if "held" not in Desk.log(holder):
            return {"ok": None, "value": "not measured: the other program could not hold the key: %s" %
                    Desk.log(holder).strip().splitlines()[-1:]}
        proc = d.start([desk.program_path()], env={"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        s.h.proc = proc

        def mine():
            # A compositor that keeps no client list (sway): the mapped windows.
            return d.client_windows(proc.pid) or [w for w in d.windows(proc.pid) if d.mapped(w)]

        launcher = d.wait_for(lambda: [w for w in mine() if (d.geometry(w) or (0, 0, 0, 0))[2:] == LAUNCHER_SIZE],
                              20, what="the launcher mapped")[0]
        s.launcher = s.h.launcher = launcher
        d.wait_for(lambda: any(line.startswith("nimbet-note: ") for line in Desk.log(proc).splitlines()), 10,
                   what="the notice on standard error")
        # A window of the program's own would have come by now.
        try:
            d.wait_for(lambda: [w for w in mine() if w != launcher], 2)
        except TimeoutError:
            pass
        boxes = [w for w in mine() if w != launcher]
        back = not boxes
        if boxes:
            s.shot("key-held-box", boxes[0])
        where = ("in the desk's notification (org.freedesktop.Notifications on its bus)"
                 if notification_server(d) else "with no notification server on the desk")
        how = "%s, %s" % (where, "no window of its own" if back else "and a window of its own as well")
        note = s.h.create_note()
        lx, ly, _, _ = d.geometry(launcher)
        d.click(lx + 200, ly + 90)  # on its welcome text
        d.wait_for(lambda: focus_handoff._focus_in(d, launcher), 5, what="the launcher focused by a click")
        d.key("ctrl+alt+shift+n")
        took = focus_handoff._wait_focus(s.h, note)
        said = [line for line in Desk.log(proc).splitlines() if line.startswith("nimbet-note: ")]
        told = "Ctrl+Alt+Shift+N %s; told %s and on standard error (%s)" % (
            "takes the focus to the note" if took else "did not move the focus to the note", how,
            "“Press Ctrl+Alt+Shift+N instead.”" if any("Press Ctrl+Alt+Shift+N instead." in x for x in said)
            else "nothing said")
        return {"ok": took and back and bool(said), "value": told}
    except Exception as e:  # a failed step is a measured result
        s.shot("key-held-failed")
        return {"ok": False, "value": "%s: %s" % (type(e).__name__, str(e).splitlines()[0][:160] if str(e) else "")}
    finally:
        if proc is not None:
            d.kill(proc)
        d.kill(holder)


def two_screens(kind, shots):
    """The same desk on two screens (Xorg's dummy driver): the launcher beside
    the primary's panel, a note on the second screen when it is turned off,
    and the launcher again when the other screen becomes the primary."""
    try:
        d = Desk(kind=kind, compositor=True, screens=2).begin()
    except desk.DeskError as e:
        return {"ok": False, "value": "the desk did not start on two screens: %s" % str(e).splitlines()[1][:100]}
    try:
        s = Scenario(d, shots + "-two-screens")
        s.start()
        w, h = LAUNCHER_SIZE

        def corner(primary):
            return launcher_corner(d, primary)

        def launcher_at(primary):
            try:
                d.wait_for(lambda: tuple(d.geometry(s.launcher)[:2]) == corner(primary), 10, what="the launcher")
            except TimeoutError:
                pass
            return tuple(d.geometry(s.launcher)[:2]), corner(primary)

        first, expected = launcher_at((0, 0, 1280, 800))
        if first != expected:
            return {"ok": False,
                    "value": "launcher at %d, %d, not %d, %d beside the primary's panel" % (first + expected)}
        note = s.h.create_note()
        d.run(["xdotool", "windowmove", str(note), "1900", "300"])
        d.wait_for(lambda: d.geometry(note)[:2] == (1900, 300), 5, what="the note on the second screen")
        d.run(["xrandr", "--output", "DUMMY1", "--off"])
        d.wait_for(lambda: d.geometry(note)[0] + NOTE_SIZE[0] <= 1280, 10, what="the note back on the first screen")
        back = d.geometry(note)[:2]
        d.run(["xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0", "--primary"])
        time.sleep(2)  # the panel moves over to the new primary, if it follows it
        second, expected = launcher_at((1280, 0, 1024, 768))
        s.shot("two-screens")
        ok = second == expected
        # Some desks leave their panel where it was (MATE's, in some runs).
        there = "beside its panel" if expected != (2304 - w, 768 - h) else "in its corner, no panel on it"
        value = ("launcher at %d, %d beside the primary's panel; a note on the screen turned off back at %d, %d; "
                 "the other screen made the primary: launcher at %d, %d %s" % (first + tuple(back) + second + (there,)))
        return {"ok": ok, "value": value + ("" if ok else ", not %d, %d" % expected)}
    except Exception as e:  # a failed step is a measured result
        return {"ok": False, "value": "%s: %s" % (type(e).__name__, str(e).splitlines()[0][:120] if str(e) else "")}
    finally:
        keep_logs(d, shots + "-two-screens")
        d.stop()


class WaylandDesk(Desk):
    """A Wayland compositor (sway, kwin_wayland, mutter), headless, with
    XWayland, in this process's own namespace (a private /tmp, no network);
    the compositor as nobody, since sway will not run as root and
    kwin_wayland's file capability cannot be granted here (a copy of the
    binary runs without it)."""

    def __init__(self, compositor, bar=None, screens=1):
        super().__init__()
        self.kind = None
        self.compositor_name = compositor
        self.outputs = screens  # 2: a second headless output right of the first
        self.bar = bar  # "waybar": a bar with a status-notifier tray, on a session bus
        self.process = None
        self.helpers = []  # bus daemon, bar
        self._pointer = None

    def command(self, home):
        if self.compositor_name == "sway":
            with open(os.path.join(home, "config"), "w") as f:
                f.write("output HEADLESS-1 resolution 1024x768 position 0,0 bg #808080 solid_color\n"
                        "output HEADLESS-2 resolution 1024x768 position 1024,0 bg #808080 solid_color\n"
                        "xwayland enable\n")
            debug = ["-d"] if os.environ.get("NIMBET_SWAY_DEBUG") else []
            return ["sway"] + debug + ["-c", os.path.join(home, "config")], {
                "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        if self.compositor_name == "mutter":
            return ["dbus-run-session", "--", "mutter", "--wayland", "--headless"] + [
                "--virtual-monitor", "1024x768"] * self.outputs, {}
        if self.compositor_name == "gnome-shell":
            # The AppIndicator extension on (it is GNOME's status-notifier
            # tray), from a settings file of the desk's own.
            settings = os.path.join(home, ".config", "glib-2.0", "settings")
            os.makedirs(settings)
            with open(os.path.join(settings, "keyfile"), "w") as f:
                f.write("[org/gnome/shell]\nenabled-extensions=['%s']\n" % GNOME_TRAY_EXTENSION)
            return ["dbus-run-session", "--", "gnome-shell", "--wayland", "--headless"] + [
                "--virtual-monitor", "1024x768"] * self.outputs, {
                    "GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_SESSION_TYPE": "wayland"}
        # kwin_wayland, also under plasmashell: Plasma's Wayland session.
        copy = os.path.join(home, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), copy)
        return ["dbus-run-session", "--", copy, "--virtual", "--xwayland", "--no-lockscreen", "--no-kactivities",
                "--width", "1024", "--height", "768", "--output-count", str(self.outputs)], dict(
                    {"QT_QPA_PLATFORM": "offscreen", "KWIN_COMPOSE": "Q"}, **wayland_input.kwin_environment())

    @property
    def draws_x_stacking(self):
        """Whether the compositor draws XWayland's windows in XWayland's
        stacking order: sway draws a window it maps unfocused above the
        others and leaves it below them among XWayland's windows."""
        return self.compositor_name != "sway"

    def begin(self):
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        os.chmod("/tmp/.X11-unix", 0o1777)
        home = tempfile.mkdtemp(prefix="wayland.", dir="/tmp")
        self.state = home  # its logs, kept even when it does not start
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.runtime = runtime
        cmd, extra = self.command(home)
        bus = None
        if self.compositor_name in ("mutter", "gnome-shell", "plasma_wayland"):
            # A bus of the desk's own, as nobody, so that the tests reach
            # mutter's remote-desktop interface on it (and the program, run
            # as root, the shell's tray, or Plasma's).
            bus = "unix:path=" + os.path.join(runtime, "bus")
            cmd = cmd[cmd.index("--") + 1:]
            with open(os.path.join(home, "bus.conf"), "w") as f:
                f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" '
                        '"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n<busconfig>\n'
                        '  <include>/usr/share/dbus-1/session.conf</include>\n'
                        '  <policy context="default"><allow user="root"/><allow user="nobody"/></policy>\n'
                        '</busconfig>\n')
        if self.compositor_name == "gnome-shell":
            # gnome-shell wants a system bus: one of the namespace's own.
            for d in ("/run/dbus", "/run/systemd"):
                os.makedirs(d, exist_ok=True)
                subprocess.run(["mount", "-t", "tmpfs", "tmpfs", d], check=True)
            # Not forked: the desk's stop ends it, and in its process group
            # what it started (colord, accounts-daemon, polkitd).
            self.helpers.append(subprocess.Popen(["dbus-daemon", "--system", "--nofork"], stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL, start_new_session=True))
            wait_for_files("/run/dbus/system_bus_socket", 20)
        for root, dirs, files in os.walk(home):
            for n in dirs + files + ["."]:
                os.chown(os.path.join(root, n), 65534, 65534)
        env = dict({"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime}, **extra)
        if bus:
            self.helpers.append(subprocess.Popen(
                ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "dbus-daemon",
                 "--config-file=" + os.path.join(home, "bus.conf"), "--nofork", "--address=" + bus],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True))
            wait_for_files(os.path.join(runtime, "bus"), 20)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        self.compositor_env = env
        # A desk before this one in the namespace may have left its socket.
        earlier = set(glob.glob("/tmp/.X11-unix/X*"))
        self.process = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + cmd,
                                        env=env, stdout=open(os.path.join(home, "compositor.log"), "w"),
                                        stderr=subprocess.STDOUT, start_new_session=True)
        sockets = desk.wait_for(lambda: [x for x in wait_for_files("/tmp/.X11-unix/X*", 60) if x not in earlier], 60,
                                what="XWayland's socket")
        self.display = ":" + sockets[0].rsplit("X", 1)[1]
        self.state = home
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_SESSION_TYPE="x11", DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus")
        self.env.pop("WAYLAND_DISPLAY", None)
        if self.compositor_name == "sway":
            # As sway hands it to the programs it starts.
            self.env["SWAYSOCK"] = wait_for_files(os.path.join(runtime, "sway-ipc.*.sock"), 20)[0]
            if self.outputs == 2:
                self.sway("create_output")  # laid out by the config's line for it
        if self.compositor_name in ("gnome-shell", "plasma_wayland"):
            self.bus = bus
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
        if self.compositor_name == "plasma_wayland":
            self.env.update(PLASMA_SESSION_ENV)
        if self.compositor_name in ("mutter", "gnome-shell"):
            # mutter's XWayland wants its cookie.
            self.env["XAUTHORITY"] = env["XAUTHORITY"] = wait_for_files(
                os.path.join(runtime, ".mutter-Xwaylandauth.*"), 20)[0]
        # XWayland lets in only the compositor's user; this process and its clients run as root.
        desk.wait_for(lambda: subprocess.run(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "xhost", "+si:localuser:root"],
            env=dict(env, DISPLAY=self.display), capture_output=True, timeout=20).returncode == 0, 60,
            what="XWayland letting root in")
        desk.wait_for(lambda: desk.XConn(self.display), 20, what="XWayland")
        if self.outputs > 1:
            # The pointers and pictures span the whole layout.
            self.screen = desk.wait_for(lambda: self._safe(lambda x: x.geometry(x.root)[2] > 1024 and tuple(
                x.geometry(x.root)[2:4])), 20, what="XWayland's root across %d outputs" % self.outputs)
        desk.wait_for(lambda: wm_ready(self.x), 30, what="the window manager")
        if self.bar == "waybar":
            self.start_waybar(home, runtime)
        if self.compositor_name == "plasma_wayland":
            self.start_plasma(env, home)
        if self.compositor_name == "mutter":
            self.pointer()  # its input device made before the first click
        if self.bar:
            if self.compositor_name == "gnome-shell":
                self.pointer()  # its session puts an indicator of its own into the bar
                self.pointer().move(self.screen[0] // 2, self.screen[1] // 2)  # its first motion
                time.sleep(0.5)  # the overview's answer to that motion, which nothing outside tells
                self.leave_overview()
            time.sleep(2)  # the bar drawn
            if self.compositor_name == "gnome-shell":
                self.leave_overview()  # once more: the shell's start may show it again
            self.remember_bar()
        return self

    def sway(self, command):
        r = subprocess.run(["swaymsg", "-s", self.env["SWAYSOCK"], command], capture_output=True, text=True,
                           timeout=20)
        if r.returncode != 0:
            raise RuntimeError("swaymsg %s: %s" % (command, (r.stderr or r.stdout).strip()))
        return r.stdout

    # -- outputs, as the desk's own settings change them

    def sway_output(self, monitor):
        """sway's output where XWayland's RandR shows the monitor."""
        r = subprocess.run(["swaymsg", "-s", self.env["SWAYSOCK"], "-t", "get_outputs"], capture_output=True,
                           text=True, timeout=20)
        for o in json.loads(r.stdout or "[]"):
            if o["rect"]["x"] == monitor[1][0] or o["name"] == monitor[0]:
                return o["name"]
        raise LookupError("no sway output at x %d" % monitor[1][0])

    def kscreen(self, *args):
        env = dict(self.env, WAYLAND_DISPLAY=wayland_input.wayland_socket(self.runtime), XDG_RUNTIME_DIR=self.runtime,
                   QT_QPA_PLATFORM="wayland", KSCREEN_BACKEND="KWayland", KSCREEN_BACKEND_INPROCESS="1")
        r = subprocess.run(["kscreen-doctor"] + list(args), env=env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            said = [line for line in (r.stderr + r.stdout).splitlines() if line and "QStandardPaths" not in line]
            raise RuntimeError("kscreen-doctor %s: %s%s" % (
                " ".join(args), "killed by signal %d" % -r.returncode if r.returncode < 0 else
                "status %d" % r.returncode, ", %s" % said[-1][:100] if said else ""))
        return r.stdout

    def kscreen_output(self, monitor):
        for o in json.loads(self.kscreen("-j")).get("outputs", []):
            if o.get("enabled") is not False and o.get("pos", {}).get("x") == monitor[1][0] or \
                    o.get("name") == monitor[0]:
                return o["name"]
        raise LookupError("no kscreen output at x %d" % monitor[1][0])

    def mutter_monitors(self, *args):
        helper = os.path.join(desk.E2E, "harness", "mutter_monitors.py")
        r = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3",
                            helper] + list(args), env=self.compositor_env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise RuntimeError("DisplayConfig %s: %s" % (args[0], (r.stderr or r.stdout).strip()[-160:]))
        return r.stdout

    def output_work_area(self, monitor):
        """The work area sway gives the output (its workspace's rectangle,
        less the bar); None elsewhere (no panel at the bottom)."""
        if self.compositor_name != "sway":
            return None
        name = self.sway_output(monitor)
        r = subprocess.run(["swaymsg", "-s", self.env["SWAYSOCK"], "-t", "get_workspaces"], capture_output=True,
                           text=True, timeout=20)
        for ws in json.loads(r.stdout or "[]"):
            if ws["output"] == name and ws.get("visible"):
                rect = ws["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
        return None

    def output_off(self, monitor):
        """The output turned off; None, or why the compositor would not."""
        if self.compositor_name == "sway":
            name = self.sway_output(monitor)
            self.sway("output %s disable" % name)
            r = subprocess.run(["swaymsg", "-s", self.env["SWAYSOCK"], "-t", "get_outputs"], capture_output=True,
                               text=True, timeout=20)
            if any(o["name"] == name and o.get("active") for o in json.loads(r.stdout or "[]")):
                # Its headless back end cannot commit an output's disabling.
                return "sway's `output %s disable` leaves it active (its log: \"Failed to commit output\")" % name
            return None
        if self.compositor_name in ("kwin_wayland", "plasma_wayland"):
            try:
                self.kscreen("output.%s.disable" % self.kscreen_output(monitor))
            except (RuntimeError, subprocess.TimeoutExpired) as e:
                return str(e).splitlines()[-1][-160:]
            return None
        layout = json.loads(self.mutter_monitors("state"))
        keep = [dict(m, primary=True) for m in layout if m["x"] != monitor[1][0]]
        self.turned_off = [m["connector"] for m in layout if m["x"] == monitor[1][0]]
        try:
            self.mutter_monitors("apply", json.dumps(keep))
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            return str(e)[-160:]
        return None

    def output_on_as_primary(self, monitor, was_off):
        """The output on again where it was (if it was turned off), made the
        primary: words for how, "not offered: ..." where it cannot be."""
        if self.compositor_name == "sway":
            name = self.sway_output(monitor)
            if was_off:
                self.sway("output %s enable" % name)
            # sway has no primary of its own: the user's xrandr, in XWayland.
            desk.wait_for(lambda: len(randr_monitors(self)) == 2, 10, what="%s back in XWayland's RandR" % name)
            there = [m[0] for m in randr_monitors(self) if m[1][0] == monitor[1][0]]
            r = self.run(["xrandr", "--output", there[0], "--primary"], check=False)
            if r.returncode != 0:
                return "not offered: xrandr --primary refused: %s" % r.stderr.strip()[:80]
            return "%sxrandr --output %s --primary in XWayland; sway has no primary" % (
                "swaymsg output enable, then " if was_off else "", there[0])
        if self.compositor_name in ("kwin_wayland", "plasma_wayland"):
            try:
                name = self.kscreen_output(monitor)
                # Plasma 5.27's primary: the output of priority 1.
                self.kscreen(*(["output.%s.enable" % name] if was_off else []), "output.%s.priority.1" % name)
            except (RuntimeError, subprocess.TimeoutExpired, LookupError) as e:
                return "not offered: %s" % str(e).splitlines()[-1][-160:]
            return "kscreen-doctor %soutput.%s.priority.1" % ("output.%s.enable, " % name if was_off else "", name)
        try:
            layout = [dict(m, primary=m["x"] == monitor[1][0]) for m in json.loads(self.mutter_monitors("state"))]
            if was_off:
                layout += [{"x": monitor[1][0], "y": monitor[1][1], "primary": True, "connector": c}
                           for c in self.turned_off if c not in {m["connector"] for m in layout}]
            self.mutter_monitors("apply", json.dumps(layout))
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            return "not offered: %s" % str(e)[-160:]
        return "DisplayConfig's ApplyMonitorsConfig"

    def overview_shown(self):
        reply = self.dbus("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties.Get",
                          "string:org.gnome.Shell", "string:OverviewActive")
        return "boolean true" in reply

    def leave_overview(self):
        """gnome-shell starts in its overview, which leaves out the windows
        kept off the task list: the launcher is not drawn there, and a click
        meant for it closes the overview instead. Left as a person leaves it,
        with Escape: left through the shell's OverviewActive property, it
        came back, and the pointer reached no X window meanwhile."""
        if self.overview_shown():
            self.shell_keys("Escape")
            desk.wait_for(lambda: not self.overview_shown(), 10, what="the overview left")

    def pointer_seen_at(self, x, y, timeout=1.0):
        """Waits until XWayland has the compositor's pointer where it was
        sent (it follows the pointer only over its own windows), so that a
        press comes after the motion has been handled."""
        def seen():
            r = subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True, text=True,
                               timeout=10)
            return r.stdout.startswith("x:%d y:%d " % (x, y))
        try:
            return desk.wait_for(seen, timeout)
        except TimeoutError:
            return False  # over the compositor's own bar: nothing to wait for

    def pointer_to(self, x, y):
        """The compositor's pointer to (x, y), seen there by XWayland when
        over its windows. On gnome-shell the session's first motion opened
        the overview: it is left, and the pointer sent again."""
        p = self.pointer()
        for _ in range(2):
            if self.compositor_name == "gnome-shell":
                self.leave_overview()
            p.move(x, y)
            if self.pointer_seen_at(x, y) or self.compositor_name != "gnome-shell" or not self.overview_shown():
                return

    def start_plasma(self, env, home):
        """kded6 (the status-notifier watcher) and plasmashell on the
        compositor's Wayland socket and the desk's bus, as a Plasma session
        starts them, as nobody."""
        plasma = dict(env, DISPLAY=self.display, WAYLAND_DISPLAY=wayland_input.wayland_socket(self.runtime),
                      QT_QPA_PLATFORM="wayland", XDG_SESSION_TYPE="wayland", **PLASMA_SESSION_ENV)
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        for name, cmd in (("kded", ["kded6"]), ("plasmashell", ["plasmashell", "--no-respawn"])):
            self.helpers.append(subprocess.Popen(nobody + cmd, env=plasma,
                                                 stdout=open(os.path.join(home, name + ".log"), "w"),
                                                 stderr=subprocess.STDOUT, start_new_session=True))
            want = {"kded": "org.kde.StatusNotifierWatcher", "plasmashell": "org.kde.plasmashell"}[name]

            def owned(want=want):
                try:
                    return want in self.dbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus.ListNames")
                except subprocess.SubprocessError:
                    return False
            desk.wait_for(owned, 120, what="%s on the desk's bus" % want)

    def start_waybar(self, home, runtime):
        """waybar at the bottom, 30 px, its tray (a status-notifier watcher
        and host of its own) on a session bus of the desk's own. Root's
        processes reach the compositor's socket; the bus is root's."""
        self.bus = "unix:path=" + os.path.join(home, "bus")
        self.helpers.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + self.bus],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                             start_new_session=True))
        wait_for_files(os.path.join(home, "bus"), 20)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        with open(os.path.join(home, "waybar.json"), "w") as f:
            json.dump({"layer": "top", "position": "bottom", "height": 30, "modules-right": ["tray"],
                       "tray": {"icon-size": 20, "spacing": 4}}, f)
        with open(os.path.join(home, "waybar.css"), "w") as f:
            f.write("* { font-family: 'DejaVu Sans'; font-size: 12px; }\n"
                    "window#waybar { background: #303030; color: #ffffff; }\n")
        env = dict(self.env, WAYLAND_DISPLAY=wayland_input.wayland_socket(runtime), XDG_RUNTIME_DIR=runtime,
                   GDK_BACKEND="wayland")
        env.pop("DISPLAY", None)
        self.helpers.append(subprocess.Popen(
            ["waybar", "-c", os.path.join(home, "waybar.json"), "-s", os.path.join(home, "waybar.css")], env=env,
            stdout=open(os.path.join(home, "waybar.log"), "w"), stderr=subprocess.STDOUT, start_new_session=True))

        def watcher():
            try:
                return "org.kde.StatusNotifierWatcher" in self.dbus(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames")
            except subprocess.SubprocessError:
                return False
        desk.wait_for(watcher, 30, what="waybar's status-notifier watcher")

    # -- input and pixels from the compositor's side

    def pointer(self):
        """The compositor's own pointer, driven from outside XWayland."""
        if self._pointer is None:
            sock = wayland_input.wayland_socket(self.runtime)
            if self.compositor_name == "sway":
                self._pointer = wayland_input.WlrVirtualPointer(sock, *self.screen)
            elif self.compositor_name == "gnome-shell":
                self._pointer = wayland_input.MutterPointer(
                    self.compositor_env, ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
                    height=self.screen[1], outputs=self.outputs)
            elif self.compositor_name in ("kwin_wayland", "plasma_wayland"):
                self._pointer = wayland_input.KwinFakeInput(sock)
            else:
                self._pointer = wayland_input.MutterPointer(
                    self.compositor_env, ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
                    height=self.screen[1], outputs=self.outputs)
        return self._pointer

    def drag(self, x0, y0, x1, y1, button=1, steps=10, step_delay=0.03, hold=()):
        try:
            self.pointer()
        except (LookupError, RuntimeError, OSError):
            return super().drag(x0, y0, x1, y1, button=button, steps=steps, step_delay=step_delay, hold=hold)
        if isinstance(self.pointer(), wayland_input.MutterPointer):
            self.pointer_to(x0, y0)
        wayland_input.drag(self.pointer(), x0, y0, x1, y1, steps=steps, button=button, pause=step_delay,
                           nudge=NUDGE)

    def click(self, x, y, button=1, repeat=1):
        # One pointer for all: after the compositor's own pointer has moved,
        # XWayland's idea of where xdotool's pointer is no longer holds.
        try:
            self.pointer()
        except (LookupError, RuntimeError, OSError):
            return super().click(x, y, button=button, repeat=repeat)
        for _ in range(repeat):
            self.compositor_click(x, y, button)

    KEYSYMS = {"ctrl": 0xFFE3, "alt": 0xFFE9, "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "space": 0x20,
               "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54}

    def shell_keys(self, *combos):
        """Keys typed into the compositor itself (gnome-shell's remote-desktop
        keyboard), each "a+b" pressed together."""
        p = self.pointer()
        for combo in combos:
            keys = [self.KEYSYMS[k] for k in combo.split("+")]
            for k in keys:  # at a typist's pace
                p.key(k, True)
                time.sleep(0.05)
            for k in reversed(keys):
                p.key(k, False)
                time.sleep(0.05)
            time.sleep(0.4)

    def compositor_click(self, x, y, button=1):
        p = self.pointer()
        if isinstance(p, wayland_input.MutterPointer):
            self.pointer_to(x, y)
        else:
            # Two motions, as a hand makes many: sway lost a click whose one
            # motion took the pointer onto another window.
            p.move(x + NUDGE[0], y + NUDGE[1])
            p.move(x, y)
        time.sleep(0.05)  # a click's pace
        p.button(button, True)
        time.sleep(0.05)
        p.button(button, False)

    def shell_shot(self):
        """gnome-shell's picture of the screen, as a PNG file's path."""
        path = os.path.join(self.runtime, "shot.png")
        self.pointer().shot(path)
        return path

    def grim(self, *args):
        if self.compositor_name == "gnome-shell":
            path = self.shell_shot()
            if args[:1] == ("-g",):
                (x, y), (w, h) = [tuple(int(v) for v in part.split(sep)) for part, sep in
                                  zip(args[1].split(" "), (",", "x"))]
                r = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"],
                                   capture_output=True, timeout=30)
                return r.stdout
            shutil.copy(path, args[0])
            return b""
        if self.compositor_name == "plasma_wayland":
            return self.kwin_shot(*args)
        if self.compositor_name != "sway" or not shutil.which("grim"):
            raise RuntimeError("unable to read X window image: no screen capture on %s" % self.compositor_name)
        env = dict(self.env, WAYLAND_DISPLAY=wayland_input.wayland_socket(self.runtime), XDG_RUNTIME_DIR=self.runtime)
        r = subprocess.run(["grim"] + list(args), env=env, capture_output=True, timeout=30)
        if r.returncode != 0:
            raise RuntimeError("grim failed: %s" % r.stderr.decode(errors="replace").strip())
        return r.stdout

    def kwin_shot(self, *args):
        """KWin's picture of the screen (harness/kwin_shot.py), as grim's
        arguments ask: a PPM of a region to stdout, or a PNG file."""
        r = subprocess.run(["/usr/bin/python3", os.path.join(desk.E2E, "harness", "kwin_shot.py")], env=self.env,
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError("unable to read X window image: KWin's screenshot: %s" %
                               r.stderr.decode(errors="replace").strip()[-160:])
        if args[:1] == ("-g",):
            (x, y), (w, h) = [tuple(int(v) for v in part.split(sep)) for part, sep in
                              zip(args[1].split(" "), (",", "x"))]
            r = subprocess.run(["convert", "ppm:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"],
                               input=r.stdout, capture_output=True, timeout=30)
            return r.stdout
        subprocess.run(["convert", "ppm:-", args[0]], input=r.stdout, capture_output=True, timeout=30)
        return b""

    def region(self, x, y, w, h):
        data = self.grim("-g", "%d,%d %dx%d" % (x, y, w, h), "-t", "ppm", "-")
        # P6, width, height, maxval, then the pixels.
        parts = data.split(maxsplit=4)
        pw, ph, pixels = int(parts[1]), int(parts[2]), parts[4]
        return [[tuple(pixels[(row * pw + col) * 3:(row * pw + col) * 3 + 3]) for col in range(pw)]
                for row in range(ph)]

    def pixel(self, x, y):
        return self.region(x, y, 1, 1)[0][0]

    def compositor_work_area(self):
        """sway's focused workspace (the output less the bar), the work area
        that GNOME's XWayland publishes; None elsewhere."""
        if self.compositor_name in ("gnome-shell", "plasma_wayland"):
            return self._safe(lambda x: tuple((x.cardinals(x.root, "_NET_WORKAREA") or [])[:4]) or None)
        if self.compositor_name != "sway":
            return None
        r = subprocess.run(["swaymsg", "-s", self.env["SWAYSOCK"], "-t", "get_workspaces"], capture_output=True,
                           text=True, timeout=20)
        for ws in json.loads(r.stdout or "[]"):
            if ws.get("focused"):
                rect = ws["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
        return None

    def bar_strip(self):
        """(x, y, w, h) of the bar: waybar's 30 px at the bottom, GNOME's top bar."""
        if self.bar == "waybar":
            return (0, self.screen[1] - 30, self.screen[0], 30)
        if self.compositor_name == "plasma_wayland":
            # Plasma 6's floating panel: its surface 56 px high at the bottom.
            return (0, self.screen[1] - 56, self.screen[0], 56)
        wa = self.compositor_work_area()
        return (0, 0, self.screen[0], wa[1]) if wa and wa[1] > 0 else None

    def menu_inside(self, box):
        """Plasma's menu without the shadow around it; the other bars' as drawn."""
        return PanelTrayDesk.menu_inside(self, box) if self.compositor_name == "plasma_wayland" else box

    def remember_bar(self):
        """The bar as it is before the program's icon is in it (Plasma's
        panel: found by its colours, no picture kept)."""
        strip = self.bar_strip() if self.compositor_name != "plasma_wayland" else None
        self.bar_before = self.region(*strip) if strip else None

    def bar_icon(self):
        """The box around what the bar draws that it did not before the
        program started (its icon), nearest the bar's right end; in Plasma's
        panel, whose clock changes too, the icon by its colours."""
        strip = self.bar_strip()
        if strip and self.compositor_name == "plasma_wayland":
            box = icon_box(self.region(*strip), PanelTrayDesk.ICON_COLOURS)
            return box and (strip[0] + box[0], strip[1] + box[1], box[2], box[3])
        if not strip or not getattr(self, "bar_before", None):
            return None
        b = changed_box(self.bar_before, self.region(*strip), (strip[2], strip[3] // 2))
        return b and (b[0] + strip[0], b[1] + strip[1], b[2], b[3])

    def screenshot(self, path):
        self.grim(path)
        return path

    def stop(self):
        for p in list(self._procs):
            self.kill(p)
        if self._pointer:
            try:
                self._pointer.close()
            except (OSError, RuntimeError):
                pass
            self._pointer = None
        for p in reversed(self.helpers):
            os.killpg(p.pid, signal.SIGTERM)
            p.wait(END_TIMEOUT)
        self.helpers = []
        if self.process:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(END_TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
            self.process = None
        if self.display:
            # kwin_wayland makes XWayland's socket itself, under the same name
            # the next time, and leaves it behind: gone with the desk.
            n = self.display.lstrip(":")
            for left in ("/tmp/.X11-unix/X" + n, "/tmp/.X%s-lock" % n):
                if os.path.lexists(left):
                    os.unlink(left)

    def panel_window(self):
        return None

    def in_taskbar(self, w):
        return False

    def health(self):
        return {self.compositor_name: self.process is not None and self.process.poll() is None}


def wait_for_files(pattern, timeout):
    return desk.wait_for(lambda: sorted(glob.glob(pattern)), timeout, what=pattern)


def wayland_inside(compositor, out):
    shots = os.path.join(os.path.dirname(out), compositor)
    os.makedirs(shots, exist_ok=True)
    d = WaylandDesk(compositor, bar=BARS.get(compositor))
    try:
        d.begin()
        results = Scenario(d, shots).run()
        results[KEY_ROW] = key_held(d, shots)
    except Exception as e:  # reported in the matrix
        results = {"start": {"ok": False, "value": "%s: %s" % (type(e).__name__, e)}}
    finally:
        # The desk's /tmp goes with the namespace: its logs are kept with the pictures.
        keep_logs(d, shots)
        d.stop()
    if "start" in results and results["start"]["ok"]:
        results["two screens"] = wayland_two_screens(compositor, shots)
    with open(out, "w") as f:
        json.dump(results, f)


def randr_monitors(d):
    """XWayland's RandR monitors: [(name, (x, y, w, h), primary)], from
    `xrandr --listmonitors` (" 0: +*XWAYLAND0 1024/271x768/203+0+0  XWAYLAND0";
    kwin_wayland's sizes in millimetres are -1)."""
    out = d.run(["xrandr", "--listmonitors"], check=False).stdout
    found = []
    for m in re.finditer(r"^\s*\d+: \+(\*?)(\S+) (\d+)/-?\d+x(\d+)/-?\d+\+(-?\d+)\+(-?\d+)", out, re.M):
        star, name, w, h, x, y = m.groups()
        found.append((name, (int(x), int(y), int(w), int(h)), star == "*"))
    return found


def wayland_two_screens(compositor, shots):
    """The Wayland desk again on two headless outputs of 1024 x 768, the
    second right of the first: the launcher in the corner of the primary's
    work area; a note moved onto the second output, which is then turned
    off through the compositor's own interface (sway's IPC, GNOME's
    DisplayConfig, kscreen-doctor); the second on again as the primary, the
    launcher there. The cell says what XWayland's RandR showed."""
    d = WaylandDesk(compositor, bar=BARS.get(compositor), screens=2)
    try:
        d.begin()
    except Exception as e:  # reported in the matrix
        keep_logs(d, shots + "-two-screens")
        d.stop()
        return {"ok": False, "value": "the desk did not start on two outputs: %s" % str(e).splitlines()[0][:120]}
    s = Scenario(d, shots + "-two-screens")
    try:
        s.start()
        monitors = randr_monitors(d)
        shown = ", ".join("%s %s%s" % (n, fmt(g), " primary" if p else "") for n, g, p in monitors)
        if len(monitors) != 2:
            return {"ok": False, "value": "XWayland's RandR: %s" % (shown or "no monitors")}
        first, second = sorted(monitors, key=lambda m: m[1][0])

        def corner(monitor):
            x, y, w, h = d.output_work_area(monitor) or monitor[1]
            return x + w - LAUNCHER_SIZE[0], y + h - LAUNCHER_SIZE[1]

        def launcher_at(monitor):
            try:
                d.wait_for(lambda: tuple(d.geometry(s.launcher)[:2]) == corner(monitor), 10)
            except TimeoutError:
                pass
            return tuple(d.geometry(s.launcher)[:2]), corner(monitor)

        primary = ([m for m in monitors if m[2]] or [first])[0]
        at, expected = launcher_at(primary)
        words = ["XWayland's RandR: %s" % shown]
        if at != expected:
            return {"ok": False, "value": "%s; launcher at %s, not %s on %s" % (
                words[0], fmt(at), fmt(expected), primary[0])}
        words.append("launcher at %s on %s" % (fmt(at), primary[0]))
        note = s.h.create_note()
        sx = second[1][0] + 300
        if compositor == "sway":
            # sway keeps a window where it is against the program's own moves.
            d.sway("[id=%d] move absolute position %d 300" % (note, sx))
        else:
            d.run(["xdotool", "windowmove", str(note), str(sx), "300"])
        d.wait_for(lambda: d.geometry(note)[0] >= second[1][0], 10,
                   what="the note on the second output (at %s)" % fmt(d.geometry(note)))
        refused = d.output_off(second)
        on_first = True
        if refused:
            words.append("%s not turned off: %s" % (second[0], refused))
        else:
            d.wait_for(lambda: len(randr_monitors(d)) == 1, 10, what="XWayland's RandR without %s" % second[0])
            try:
                d.wait_for(lambda: d.geometry(note)[0] + NOTE_SIZE[0] <= first[1][0] + first[1][2], 10)
            except TimeoutError:
                pass
            back = d.geometry(note)
            on_first = back[0] + back[2] <= first[1][0] + first[1][2]
            where = "back at %s" % fmt(back[:2]) if on_first else "left at %s, off every output" % fmt(back[:2])
            words.append("a note on %s turned off %s" % (second[0], where))
        how = d.output_on_as_primary(second, refused is None)
        if how.startswith("not offered"):
            words.append("%s made the primary: %s" % (second[0], how))
            s.shot("two-screens")
            return {"ok": on_first if refused is None else None, "value": "; ".join(words)}
        again = d.wait_for(lambda: len(randr_monitors(d)) == 2 and randr_monitors(d), 10,
                           what="%s back in XWayland's RandR" % second[0])
        now = [m for m in again if m[1][0] == second[1][0]]
        primary = ([m for m in again if m[2]] or [None])[0]
        if primary is None or not now or primary[0] != now[0][0]:
            words.append("%s made the primary (%s), XWayland's primary %s" % (
                second[0], how, primary[0] if primary else "none"))
            s.shot("two-screens")
            return {"ok": False, "value": "; ".join(words)}
        at, expected = launcher_at(primary)
        s.shot("two-screens")
        words.append("%s %sthe primary (%s): launcher at %s%s" % (
            second[0], "" if refused else "on again as ", how, fmt(at), "" if at == expected else ", not %s" % fmt(
                expected)))
        return {"ok": on_first and at == expected, "value": "; ".join(words)}
    except Exception as e:  # a failed step is a measured result
        s.shot("two-screens-failed")
        return {"ok": False, "value": "%s: %s" % (type(e).__name__, str(e).splitlines()[0][:160] if str(e) else "")}
    finally:
        keep_logs(d, shots + "-two-screens")
        d.stop()


def under_tmp(path):
    return os.path.commonpath([os.path.realpath(path), "/tmp"]) == "/tmp"


def run_wayland(compositor, shots):
    out = os.path.join(shots, compositor + ".json")
    # The desk's namespace mounts a /tmp of its own, which hides whatever lay there.
    hidden = [p for p in (os.path.abspath(__file__), desk.nimbet_bin(), shots) if under_tmp(p)]
    if hidden:
        return {"start": {"ok": False, "value": "not run: a Wayland desk has a /tmp of its own, and %s lies under /tmp "
                          "(run it from a checkout and a build outside /tmp)" % hidden[0]}}
    # A process namespace of its own too: whatever the desk leaves running
    # (services its buses started) ends with it.
    r = subprocess.run(["unshare", "--mount", "--net", "--pid", "--mount-proc", "--fork", "sh", "-c",
                        "mount -t tmpfs tmpfs /tmp && exec \"$0\" \"$1\" --wayland-inside \"$2\" \"$3\"",
                        sys.executable, os.path.abspath(__file__), compositor, out],
                       env=dict(os.environ, PYTHONPATH=desk.E2E), capture_output=True, text=True, timeout=1500)
    if not os.path.exists(out):
        return {"start": {"ok": False, "value": "no result: %s" % (r.stderr.strip().splitlines() or ["?"])[-1]}}
    with open(out) as f:
        return json.load(f)


# --------------------------------------------------------------------------
# The matrix


def mark(result):
    if result is None:
        return "–"
    if isinstance(result, str):  # a cell kept from an earlier run
        return result
    ok = result["ok"]
    sign = "✔" if ok else ("–" if ok is None else "✗")
    return "%s %s" % (sign, result["value"].replace("|", "/"))


def tally(runs):
    """The results of one desk's runs of the scenario as one result per
    step: as designed only when every run had it so, and a text that says
    in how many runs it was, with what a failing run saw."""
    if len(runs) == 1:
        return dict(runs[0])
    n, out = len(runs), {}
    for s in STEPS:
        got = [(i + 1, r[s]) for i, r in enumerate(runs) if s in r]
        if not got:
            continue
        passed = [i for i, r in got if r["ok"]]
        failed = [(i, r) for i, r in got if r["ok"] is False]
        unmeasured = [(i, r) for i, r in got if r["ok"] is None]
        missing = [i for i in range(1, n + 1) if i not in dict(got)]
        if len(passed) == n:
            ok, value = True, got[-1][1]["value"]
        elif not passed and not failed:
            ok, value = None, unmeasured[-1][1]["value"]
        else:
            ok = False
            i, r = (failed or unmeasured or [(None, None)])[0]
            value = "%s (run %s)" % (r["value"], ", ".join(str(j) for j, _ in (failed or unmeasured))) if r else ""
            if missing:
                value += "%snot reached in run %s" % ("; " if value else "", ", ".join(map(str, missing)))
        out[s] = {"ok": ok, "value": "%d of %d: %s" % (len(passed), n, value), "passed": len(passed), "runs": n}
    return out


def counts(results):
    """How many runs each step passed, as printed after a run."""
    return ", ".join("%s %s" % (s, "not measured" if results[s]["ok"] is None else "%d/%d" % (
        results[s].get("passed", 1 if results[s]["ok"] else 0), results[s].get("runs", 1)))
        for s in STEPS if s in results)


RUNS_ROW = "runs"


def merge_columns(kept, ran):
    """The columns just measured, with those of the other desks kept from the
    document, in the order the desks are listed here."""
    order = [name for name, *_ in X11_DESKS + WAYLAND_DESKS]
    now = dict(ran)
    merged = dict((name, cells) for name, cells in kept if name in order)
    merged.update(now)
    return [(name, merged[name]) for name in order if name in merged]


def kept_columns(text, release=FIRST_RELEASE):
    """The columns of the release's matrix already in the document: (name,
    {row: cell}), with the runs row filled in from the date of that matrix
    where it has none; and its versions, by package."""
    begin, end = markers(release)
    if begin not in text or end not in text:
        return [], {}
    section = text[text.index(begin):text.index(end)]
    measured = re.search(r"Measured on ([^;]*?) by", section)
    columns, versions = [], {}
    rows = [line for line in section.splitlines() if line.startswith("| ")]
    if rows and rows[0].startswith("| step |"):
        names = [c.strip() for c in rows[0].strip("|").split(" | ")][1:]
        columns = [(name, {}) for name in names]
        for line in rows[1:]:
            cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
            for (_, col), cell in zip(columns, cells[1:]):
                col[cells[0]] = cell
        for _, col in columns:
            col.setdefault(RUNS_ROW, "1, %s" % (measured.group(1) if measured else "earlier"))
    found = re.search(r"^Versions: (.*)\.$", section, re.M)
    for item in found.group(1).split("; ") if found else []:
        name, _, ver = item.partition(" ")
        versions[name] = ver
    return columns, versions


def template_lines(release=FIRST_RELEASE):
    """The matrix section's template from its begin marker on, each line
    that starts with two spaces joined to the one before it. Another
    release's section has its own markers and heading, and refers to the
    first one's notes on how to read it."""
    lines = []
    with open(TEMPLATE, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("  ") and lines:
                lines[-1] += " " + line[2:]
            else:
                lines.append(line)
    lines = lines[lines.index(BEGIN):]
    if release == FIRST_RELEASE:
        return lines
    begin, end = markers(release)
    notes = lines.index("How to read it:")
    return ([begin] + [("## Desktop matrix, Debian %s" % release) if line == "## Desktop matrix" else line
                       for line in lines[1:notes]]
            + ["How to read it: as the Debian %s matrix above; what differs on Debian %s is in its own notes "
               "below." % (FIRST_RELEASE, release), "", end])


def matrix(columns, versions, command, release=FIRST_RELEASE):
    table = ["| step | " + " | ".join(name for name, _ in columns) + " |", "|---" * (len(columns) + 1) + "|",
             "| %s | %s |" % (RUNS_ROW, " | ".join(res.get(RUNS_ROW, "") for _, res in columns))]
    for s in STEPS:
        table.append("| %s | %s |" % (s, " | ".join(mark(res.get(s)) for _, res in columns)))
    debian = open("/etc/debian_version").read().strip() if os.path.exists("/etc/debian_version") else "?"
    return string.Template("\n".join(template_lines(release)) + "\n").substitute(
        measured=time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), command=command, machine=platform.machine(),
        debian=debian, cores=os.cpu_count(), table="\n".join(table), versions="; ".join(versions))


def write_doc(path, section, release=FIRST_RELEASE):
    text = open(path).read() if os.path.exists(path) else "# Desktops\n\n"
    begin, end = markers(release)
    if begin in text and end in text:
        text = text[:text.index(begin)] + section + text[text.index(end) + len(end) + 1:]
    elif release != FIRST_RELEASE and END in text:
        # Right after the first release's matrix.
        at = text.index(END) + len(END) + 1
        text = text[:at] + "\n" + section + text[at:]
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(path, "w") as f:
        f.write(text)


def main(argv):
    if argv[:1] == ["--wayland-inside"]:
        wayland_inside(argv[1], argv[2])
        return 0
    only, runs = None, 1
    out = os.path.join(desk.REPO, "docs", "desktops.md")
    command = " ".join(["tests/e2e/runners/desktops.py"] + argv) if argv else "make desktops"
    # The make target that ran it inside another release's root names itself.
    command = os.environ.get("NIMBET_DESKTOPS_COMMAND") or command
    release = running_release()
    while argv:
        if argv[0] == "--only":
            only, argv = set(argv[1].split(",")), argv[2:]
        elif argv[0] == "--runs" and argv[1:2] and argv[1].isdigit() and int(argv[1]) > 0:
            runs, argv = int(argv[1]), argv[2:]
        elif argv[0] == "--out":
            out, argv = argv[1], argv[2:]
        else:
            sys.stderr.write(__doc__)
            return 2
    # Outside /tmp: sway's namespace has a /tmp of its own.
    shots = os.path.join(desk.build_dir(), "desktops")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    columns, versions = [], []
    began = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())

    def each_run(name, fn):
        """fn(shots) run `runs` times, its results tallied."""
        sys.stderr.write("desktops: %s\n" % name)
        results = []
        for i in range(1, runs + 1):
            if runs > 1:
                sys.stderr.write("desktops: %s, run %d of %d\n" % (name, i, runs))
            results.append(fn(os.path.join(shots, "run-%d" % i) if runs > 1 else shots))
        return dict(tally(results), **{RUNS_ROW: "%d, %s" % (runs, began)})

    def x11_run(kind, where):
        try:
            return run_x11(kind, os.path.join(where, kind))
        except Exception as e:  # a desk that does not start is a result
            why = " / ".join(str(e).splitlines()[-3:])
            return {"start": {"ok": False, "value": "%s: %s" % (type(e).__name__, why)}}

    for name, kind, packages in X11_DESKS:
        if only and kind not in only:
            continue
        missing = [p for p in packages if not package_version(p)]
        if missing:
            columns.append((name, {"start": {"ok": False, "value": "not installed: " + ", ".join(missing)}}))
            continue
        columns.append((name, each_run(name, lambda where: x11_run(kind, where))))
        versions += ["%s %s" % (p, package_version(p)) for p in packages]
    for name, compositor, package in WAYLAND_DESKS:
        if (only and compositor not in only) or (not only and compositor in OPT_IN):
            continue
        if package_version(package) and package_version("xwayland"):
            columns.append((name, each_run(name, lambda where: run_wayland(compositor, where))))
            versions += ["%s %s" % (package, package_version(package)), "xwayland %s" % package_version("xwayland")]
            extra = {"sway": "waybar", "gnome-shell": "gnome-shell-extension-appindicator",
                     "plasma_wayland": "kwin-wayland"}.get(compositor)
            if extra:
                versions.append("%s %s" % (extra, package_version(extra)))
        else:
            columns.append((name, {"start": {"ok": False, "value": "not installed: " + package}}))
    versions = list(dict.fromkeys(versions))
    versions += ["Xvfb %s" % package_version("xvfb"),
                 "Qt %s" % (package_version("libqt6gui6") or package_version("libqt6gui6t64"))]
    ran = columns
    kept, kept_versions = kept_columns(open(out).read() if os.path.exists(out) else "", release)
    columns = merge_columns(kept, columns)
    versions = ["%s %s" % kv for kv in dict(kept_versions, **dict(v.split(" ", 1) for v in versions)).items()]
    write_doc(out, matrix(columns, versions, command, release), release)
    print("desktops: %s written; screenshots in %s" % (out, shots))
    for name, res in ran:
        bad = [s for s in STEPS if s in res and res[s]["ok"] is False]
        print("  %-22s %d of %d steps as designed%s" % (
            name, sum(1 for s in STEPS if s in res and res[s]["ok"]), len(STEPS),
            "; not: " + ", ".join(bad) if bad else ""))
        if runs > 1:
            print("      runs passed: " + counts(res))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
