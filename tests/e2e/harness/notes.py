"""What the end-to-end tests of nimbet-note share: the program on a desk, its
launcher and notes found among its windows, and the places of their controls
on the screen, all from the designed twips (15 to the pixel here).

    class MyTest(NotesTest):
        panel = "bottom"

        def test_something(self):
            note = self.create_note()
            self.press_title_button(note, ROLL)
"""

import math
import os
import shutil
import sys
import tempfile
import time

from . import desk
from .desk import Desk
from .constants import BACK_COLOUR, LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE, TWIPS, blend

# The launcher's controls: (left, top, width, height) in twips.
CHECK1 = (1605, 150, 1950, 240)
COMMAND1 = (150, 1200, 1095, 270)
PICTURE1 = (225, 390, 390, 390)
PICTURE2 = (765, 390, 390, 390)

# Title-strip buttons by index.
CLOSE, ROLL, ON_TOP, HIDE, REMINDERS = range(5)
GLYPH = 11  # pixels a side of a title-strip glyph
GRIP = 16  # pixels a side of the grip

# The note's client area starts inside its 1-pixel border.
BORDER = 1
# The reminder panel and its controls, in twips within the panel's client area.
PANEL = (30, 30)
PANEL_BORDER = 2  # pixels, inside the panel
OPTION1 = (135, 255)  # "Remind In"
TEXT2 = (165, 480, 975, 285)  # minutes
OPTION2 = (105, 855)  # "Remind At"
TEXT3 = (120, 1095, 1770, 285)  # time of day
LABEL4 = (-15, 15)  # the "w" that closes the panel

ABOVE = "_NET_WM_STATE_ABOVE"
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"

INK = 150  # a glyph's stroke, black at 150/255, is some 400 darker than the back colour

# Options and text boxes are hit a few pixels into their left end, where
# their radio mark or text is, whatever width the font gives their caption.
OPTION_HIT = (8, 7)


BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def start_session_bus(d, prefix):
    """A session bus of the desk's own in a new folder: (folder, address)."""
    busdir = tempfile.mkdtemp(prefix=prefix)
    address = "unix:path=" + os.path.join(busdir, "session")
    d.start(["dbus-daemon", "--session", "--nofork", "--address=" + address], name="dbus")
    d.wait_for(lambda: os.path.exists(os.path.join(busdir, "session")), what="the session bus")
    return busdir, address


def accessible_application(Atspi, pid):
    """The application of process pid in the accessibility tree, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a and a.get_process_id() == pid:
            return a
    return None


def start_accessibility_bus(d, prefix):
    """A session bus of the desk's own in a new folder, and the accessibility
    bus on it, once its launcher has announced it on the root: (folder, address)."""
    busdir, address = start_session_bus(d, prefix)
    d.start([BUS_LAUNCHER, "--launch-immediately"], env={"DBUS_SESSION_BUS_ADDRESS": address},
            name="at-spi-bus-launcher")
    d.wait_for(lambda: d.x.text(d.x.root, "AT_SPI_BUS"), what="the accessibility bus announced")
    return busdir, address


def start_notification_server(d, prefix):
    """A session bus of the desk's own with a desktop notification server on it
    (harness.notification_server), once it owns its name: (folder, address,
    the server's process, whose log holds what it was told)."""
    busdir, address = start_session_bus(d, prefix)
    server = d.start(["/usr/bin/python3", "-m", "harness.notification_server"],
                     env={"PYTHONPATH": desk.E2E, "DBUS_SESSION_BUS_ADDRESS": address}, name="notifications")
    d.wait_for(lambda: "ready" in d.log(server) or server.poll() is not None, 10, what="the notification server")
    if "ready" not in d.log(server):
        raise AssertionError("the notification server did not start: %s" % d.log(server))
    return busdir, address, server


def px(twips):
    return round(twips / TWIPS)


program = desk.program_path


def region(d, x, y, w, h):
    """The screen's pixels in a rectangle: rows of (r, g, b)."""
    return d.region(x, y, w, h)


def darkest(pixels):
    """The lowest channel sum in a region, as a measure of ink drawn in it."""
    return min(sum(p) for row in pixels for p in row)


def ink(d, x, y, w, h):
    """How much darker than the note's blended back colour the darkest
    pixel of a screen rectangle is (0: nothing drawn there)."""
    return sum(blend(BACK_COLOUR)) - darkest(region(d, x, y, w, h))


class NotesTest(desk.DeskTest):
    """One desk for the class (desk.DeskTest); a fresh program for every
    test, ended after it, so that no note of one test outlives it."""

    panel = "bottom"
    compositor = True
    locale = "C.UTF-8"  # the long time format is then %H:%M:%S

    @classmethod
    def needs(cls):
        program()

    def setUp(self):
        super().setUp()
        self.shots = tempfile.mkdtemp(prefix="nimbet-e2e-%s." % self._testMethodName)
        if os.environ.get("NIMBET_E2E_KEEP") == "1":
            sys.stderr.write("screenshots of %s in %s\n" % (self.id(), self.shots))
        else:
            self.addCleanup(shutil.rmtree, self.shots, True)
        self.proc = self.d.start(self.program_command(),
                                 env=dict(self.program_env(), LC_ALL=self.locale, LANG=self.locale))
        self.addCleanup(self.end_program)
        self.launcher = self.d.wait_for(lambda: self.d.client_windows(self.proc.pid), 15,
                                        what="the launcher mapped\n" + Desk.log(self.proc))[0]
        self.notes = []
        # Placed, and drawn: the launcher's blue right of its check box.
        self.d.wait_for(lambda: self.launcher_in_place(), what="the launcher placed")

    def program_env(self):
        """More of the program's environment, for a test class that needs it."""
        return {}

    def program_command(self):
        """The command that starts the program, for a test class that wraps it."""
        return [program()]

    def end_program(self):
        if self.proc.poll() is not None:
            self.fail("the program ended by itself (%s):\n%s" % (self.proc.returncode, Desk.log(self.proc)))
        self.d.kill(self.proc)

    def launcher_in_place(self):
        g = self.d.geometry(self.launcher)
        return g and g[2:] == LAUNCHER_SIZE and self.d.pixel(g[0] + 250, g[1] + 5) == LAUNCHER_BLUE

    # -- the program's windows

    def alive(self):
        return self.proc.poll() is None

    def mapped_windows(self):
        return self.d.client_windows(self.proc.pid)

    def click_launcher(self, control, dx=None, dy=None):
        """Click a launcher control; at (dx, dy) pixels into it, else its middle."""
        lx, ly, _, _ = self.d.geometry(self.launcher)
        left, top, width, height = control
        x = lx + px(left) + (dx if dx is not None else px(width) // 2)
        y = ly + px(top) + (dy if dy is not None else px(height) // 2)
        self.d.click(x, y)

    def create_note(self):
        """Click "Create" and return the new note's window once it is mapped
        and its opacity is set (so drawn translucent)."""
        known = set(self.mapped_windows()) | set(self.notes)
        self.click_launcher(COMMAND1)
        note = self.d.wait_for(lambda: [w for w in self.mapped_windows() if w not in known], 10,
                               what="a new note mapped\n" + Desk.log(self.proc))[0]
        self.notes.append(note)
        self.d.wait_for(lambda: self.d.geometry(note)[2:] == NOTE_SIZE and self.d.opacity(note),
                        what="the note at its size, translucent: %s" % (self.d.geometry(note),))
        return note

    def tick_on_top(self):
        """Click the box at the left end of "Set Nimbet Note On Top"."""
        self.click_launcher(CHECK1, dx=7)

    # -- places on a note, in screen pixels

    def client_point(self, note, x, y):
        """The screen point x, y pixels into the note's client area."""
        nx, ny, _, _ = self.d.geometry(note)
        return nx + BORDER + x, ny + BORDER + y

    def title_button_box(self, note, index, width=None):
        """(x, y, w, h) on the screen of title-strip button index, laid out
        for the note's present width (or the given one, in pixels)."""
        nx, ny, nw, _ = self.d.geometry(note)
        outer = (width if width is not None else nw) * TWIPS
        left = outer - 500 - 200 * index
        top = 60 if index == HIDE else 75
        return nx + BORDER + px(left), ny + BORDER + px(top), GLYPH, GLYPH

    def press_title_button(self, note, index):
        x, y, w, h = self.title_button_box(note, index)
        self.d.click(x + w // 2, y + h // 2)

    def grip_centre(self, note):
        nx, ny, nw, nh = self.d.geometry(note)
        inset = BORDER + px(40) + GRIP // 2
        return nx + nw - inset, ny + nh - inset

    def panel_point(self, note, x_twips, y_twips, dx=0, dy=0):
        """The screen point of twips (x, y) in the reminder panel's client
        area, moved by dx, dy pixels."""
        x, y = self.client_point(note, px(PANEL[0]) + PANEL_BORDER, px(PANEL[1]) + PANEL_BORDER)
        return x + px(x_twips) + dx, y + px(y_twips) + dy

    def panel_click(self, note, control, dx=None, dy=None):
        dx = OPTION_HIT[0] if dx is None else dx
        dy = OPTION_HIT[1] if dy is None else dy
        self.d.click(*self.panel_point(note, control[0], control[1], dx, dy))

    def type_into(self, note, field, text):
        """Replace a panel text box's text, as a person does: click into it,
        select all of it, type."""
        self.panel_click(note, field, dx=px(field[2]) // 2, dy=px(field[3]) // 2)
        time.sleep(0.1)  # a person's pause between the click and the keys
        self.d.key("ctrl+a")
        self.d.type_text(text)

    def wait_geometry(self, note, expected, what, timeout=5):
        """Wait until the window's (x, y, width, height) is as expected (None
        in expected: any), then assert it, so that a failure shows the values."""
        def matches():
            g = self.d.geometry(note)
            return g and all(e is None or e == v for e, v in zip(expected, g))
        try:
            self.d.wait_for(matches, timeout, what=what)
        except TimeoutError:
            pass
        g = self.d.geometry(note)
        self.assertEqual(tuple(v if e is not None else None for e, v in zip(expected, g)), tuple(expected),
                         "%s: the window is at %s" % (what, g))
        return g

    # -- what is on the screen

    def ink(self, x, y, w, h):
        return ink(self.d, x, y, w, h)

    def panel_shown(self, note):
        """The reminder panel's top border drawn across the top of the note
        (where no glyph of the title strip reaches)."""
        x, y = self.client_point(note, px(PANEL[0]), px(PANEL[1]))
        return self.ink(x + 10, y, 40, PANEL_BORDER) > INK

    def hide_till(self, note, lead, between):
        """Set "Remind At" lead seconds ahead, hide the note, run between();
        return the reminder's moment, or None when it came too soon. Then
        late_note_back(note) says whether the note is shown again (a reminder
        can fire on a shown note, which only closes its panel)."""
        self.press_title_button(note, REMINDERS)
        self.d.wait_for(lambda: self.panel_shown(note), 5, what="the reminder panel shown")
        moment = math.ceil(time.time()) + lead
        self.late_moment = moment
        self.type_into(note, TEXT3, time.strftime("%H:%M:%S", time.localtime(moment)))
        self.panel_click(note, OPTION2)
        self.panel_click(note, LABEL4, dx=5, dy=5)
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the reminder panel closed")
        # Hidden only well before its second: a note hidden after its reminder
        # fired stays hidden for good (a tick is never made up for).
        if time.time() > moment - 1:
            return None
        self.press_title_button(note, HIDE)
        try:
            self.d.wait_for(lambda: not self.d.mapped(note), 5, what="the note hidden")
        except TimeoutError:
            if time.time() < moment:
                raise
            return None  # hidden and shown again by its reminder before the first look
        between()
        return moment if time.time() < moment - 0.5 else None

    def late_note_back(self, note):
        """After hide_till came too soon: True once the note is shown again,
        False when its hide crossed its reminder's second on a loaded machine
        (hidden for good: past that second and a margin nothing fires it)."""
        try:
            self.d.wait_for(lambda: self.d.mapped(note), max(0, self.late_moment + 5 - time.time()),
                            what="the note back from a reminder due too soon")
        except TimeoutError:
            return False
        # A pause past the reminder's second, so that a note never hidden is
        # not fired at (its panel closed, its reminder switched off) in the next try.
        time.sleep(max(0, self.late_moment + 2 - time.time()))
        return True

    def screenshot(self, name, window=None):
        """Save the screen, or a window's rectangle with a margin, into the
        test's shot directory; returns the file."""
        path = os.path.join(self.shots, name + ".png")
        if window is None:
            return self.d.screenshot(path)
        x, y, w, h = self.d.geometry(window)
        m = 8
        self.d.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w + 2 * m, h + 2 * m, x - m, y - m),
                    "+repage", path])
        return path

    def assertColourNear(self, actual, expected, tolerance=3, msg=None):
        self.assertTrue(Desk.colour_near(actual, expected, tolerance),
                        msg or "%s is not within %d of %s" % (actual, tolerance, expected))
