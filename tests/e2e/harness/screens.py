"""What the two-screen end-to-end tests share: the dual desk (Xorg's dummy
driver, DUMMY0 1280 x 800 the primary, DUMMY1 1024 x 768 right of it) laid
out afresh for each test, and the launcher's and notes' places on it."""


from .notes import NotesTest
from .constants import LAUNCHER_BLUE, LAUNCHER_SIZE, NOTE_SIZE

LEFT = (0, 0, 1280, 800)     # DUMMY0 at the start of each test
RIGHT = (1280, 0, 1024, 768)  # DUMMY1, right of it
PANEL = 30


def corner(screen, panel=PANEL):
    """Where the launcher goes: its bottom-right corner on the panel's top edge."""
    x, y, w, h = screen
    return x + w - LAUNCHER_SIZE[0], y + h - panel - LAUNCHER_SIZE[1]


def launcher_corner(d, primary):
    """Where the launcher belongs on a desk: above the bottom panels on the
    primary (x, y, w, h), read from the panels' own windows (MATE has two,
    one at the bottom); for a panel with no window (Cinnamon's, drawn on the
    shell's stage), above the work area the desk gives the primary; else the
    primary's corner."""
    w, h = LAUNCHER_SIZE
    px_, py_, pw, ph = primary
    bottom = py_ + ph
    panels = [d.geometry(p) for p in d._safe(lambda x: d.kind.panel_windows(x), [])]
    for g in panels:
        if g and g[0] < px_ + pw and g[0] + g[2] > px_ and py_ + ph // 2 < g[1] < bottom:
            bottom = g[1]
    if not panels:
        for ax, ay, aw, ah in d._safe(lambda x: d.kind.monitor_workareas(x), []):
            within = px_ <= ax and ax + aw <= px_ + pw and py_ <= ay and ay + ah <= py_ + ph
            if within and ay + ah > py_ + ph // 2:
                bottom = min(bottom, ay + ah)
    return px_ + pw - w, bottom - h


def inside(g, screen):
    x, y, w, h = g
    sx, sy, sw, sh = screen
    return sx <= x and sy <= y and x + w <= sx + sw and y + h <= sy + sh


class ScreensTest(NotesTest):
    kind = "dual"
    panel = "bottom"
    primary = "DUMMY0"    # the primary when the program starts
    panel_first = True    # the panel is up before the program

    def setUp(self):
        self.lay_out(self.primary)
        if not self.panel_first:
            self.d.stop_panel()
            self.addCleanup(self.d.start_panel)
        super().setUp()

    def xrandr(self, *args):
        self.d.run(["xrandr"] + list(args))

    def lay_out(self, primary):
        """Both screens in their first modes, DUMMY1 right of DUMMY0, and the
        panel on the primary."""
        self.xrandr("--output", "DUMMY0", "--mode", "1280x800", "--pos", "0x0",
                    "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0",
                    "--output", primary, "--primary")
        self.wait_workarea((0, 0, 2304, 770 if primary == "DUMMY0" else 738))

    def wait_workarea(self, area):
        self.d.wait_for(lambda: self.d.workarea() == area, 10,
                        what="the work area %s (it is %s)" % (area, self.d.workarea()))

    def assert_launcher_at(self, place, what):
        self.wait_geometry(self.launcher, place + LAUNCHER_SIZE, what, timeout=10)
        # Drawn there, and clear of the panel below it.
        self.d.wait_for(lambda: self.d.pixel(place[0] + 250, place[1] + 5) == LAUNCHER_BLUE, 5,
                        what="the launcher drawn at %s" % (place,))
        x, y = place[0] + LAUNCHER_SIZE[0] - 5, place[1] + LAUNCHER_SIZE[1] + PANEL // 2
        self.assertFalse(self.d.colour_near(self.d.pixel(x, y), LAUNCHER_BLUE, 8), "the launcher covers the panel")

    def wait_note(self, note, test, what):
        try:
            self.d.wait_for(lambda: test(self.d.geometry(note)), 10, what=what)
        except TimeoutError:
            pass
        g = self.d.geometry(note)
        self.assertTrue(test(g), "%s: the note is at %s" % (what, g))
        self.assertEqual(g[2:], NOTE_SIZE, "the note kept its size")
        return g

    def move_note(self, note, x, y):
        self.d.run(["xdotool", "windowmove", str(note), str(x), str(y)])
        self.wait_note(note, lambda g: g[:2] == (x, y), "the note moved to %d, %d" % (x, y))
