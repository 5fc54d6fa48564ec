#!/usr/bin/env python3
"""make desktops with --runs: a step that fails in some runs shows as
failing, with how many runs passed and what a failing one saw; desks not run
keep their columns in the document."""

import os
import tempfile
import unittest

from runners import desktops
from runners.desktops import STEPS, kept_columns, matrix, merge_columns, tally, write_doc


def read(path):
    with open(path) as f:
        return f.read()


def ok(value):
    return {"ok": True, "value": value}


def bad(value):
    return {"ok": False, "value": value}


def unmeasured(value):
    return {"ok": None, "value": value}


class TallyTest(unittest.TestCase):
    def test_each_step_says_how_many_runs_passed_and_what_a_failing_one_saw(self):
        above, not_above = ok("state above"), bad("state skip_pager, focused")
        runs = [{"start": ok("0.1 s"), "keep-above": above},
                {"start": ok("0.2 s"), "keep-above": not_above},
                {"start": ok("0.1 s"), "keep-above": above},
                {"start": bad("TimeoutError")}]
        t = tally(runs)
        cases = [
            # step, ok, passed, text
            ("start", False, 3, "3 of 4: TimeoutError (run 4)"),
            ("keep-above", False, 2, "2 of 4: state skip_pager, focused (run 2); not reached in run 4"),
        ]
        for step, want_ok, passed, text in cases:
            with self.subTest(step=step):
                self.assertIs(t[step]["ok"], want_ok)
                self.assertEqual(t[step]["passed"], passed)
                self.assertEqual(t[step]["value"], text)

    def test_a_step_is_as_designed_only_when_every_run_had_it_so(self):
        cases = [
            # results of the step in three runs, ok of the tally, its text
            ([ok("a"), ok("b"), ok("c")], True, "3 of 3: c"),
            ([unmeasured("no screen"), unmeasured("no screen"), unmeasured("no screen")], None, "0 of 3: no screen"),
            ([ok("a"), unmeasured("no screen"), ok("c")], False, "2 of 3: no screen (run 2)"),
            ([bad("x"), bad("y"), bad("z")], False, "0 of 3: x (run 1, 2, 3)"),
        ]
        for results, want_ok, text in cases:
            with self.subTest(results=results):
                t = tally([{"opacity": r} for r in results])
                self.assertIs(t["opacity"]["ok"], want_ok)
                self.assertEqual(t["opacity"]["value"], text)
                self.assertEqual(desktops.mark(t["opacity"])[0], {True: "✔", None: "–", False: "✗"}[want_ok])

    def test_one_run_is_shown_as_it_was(self):
        run = {"start": ok("launcher mapped in 0.1 s"), "Create": bad("TimeoutError")}
        self.assertEqual(tally([run]), run)


class KeptColumnsTest(unittest.TestCase):
    def test_desks_not_run_keep_their_cells_and_versions(self):
        first = [("openbox + tint2", {"start": ok("mapped"), "keep-above": ok("above"), "runs": "1, then"}),
                 ("mutter + XWayland", {"start": ok("mapped"), "keep-above": bad("no above"), "runs": "1, then"})]
        with tempfile.TemporaryDirectory() as d:
            doc = os.path.join(d, "desktops.md")
            with open(doc, "w") as f:
                f.write("# Desktops\n\nBefore.\n\n" + desktops.BEGIN + "\nold\n" + desktops.END + "\n\nAfter.\n")
            write_doc(doc, matrix(first, ["openbox 3.6", "mutter 43.8"], "make desktops"))
            kept, versions = kept_columns(read(doc))
            self.assertEqual(versions, {"openbox": "3.6", "mutter": "43.8"})
            again = tally([{"start": ok("mapped"), "keep-above": ok("above")}] * 2)
            again["runs"] = "2, now"
            merged = merge_columns(kept, [("mutter + XWayland", again)])
            write_doc(doc, matrix(merged, ["openbox 3.6", "mutter 43.8"], "make desktops (--runs 2)"))
            text = read(doc)
        self.assertTrue(text.startswith("# Desktops\n\nBefore.\n\n" + desktops.BEGIN))
        self.assertTrue(text.endswith(desktops.END + "\n\nAfter.\n"))
        self.assertEqual(text.count(desktops.BEGIN), 1)
        rows = {line.split(" | ")[0][2:]: line for line in text.splitlines() if line.startswith("| ")}
        self.assertEqual(rows["step"], "| step | openbox + tint2 | mutter + XWayland |")
        self.assertEqual(rows["runs"], "| runs | 1, then | 2, now |")
        self.assertEqual(rows["keep-above"], "| keep-above | ✔ above | ✔ 2 of 2: above |")
        self.assertEqual(rows["Create"], "| Create | – | – |")
        self.assertEqual([r for r in rows if r not in ("step", "runs")], STEPS)

    def test_a_document_of_before_the_runs_row_dates_its_columns_by_its_matrix(self):
        text = "\n".join([desktops.BEGIN, "", "Measured on 2026-12-17 00:06 UTC by `make desktops`; x86_64.", "",
                          "| step | i3 + i3bar |", "|---|---|", "| start | ✔ mapped |", "",
                          "Versions: i3-wm 4.22-2; Qt 6.4.2.", "", desktops.END, ""])
        kept, versions = kept_columns(text)
        self.assertEqual(kept, [("i3 + i3bar", {"start": "✔ mapped", "runs": "1, 2026-12-17 00:06 UTC"})])
        self.assertEqual(versions, {"i3-wm": "4.22-2", "Qt": "6.4.2"})


class ReleasesTest(unittest.TestCase):
    def test_each_release_keeps_its_own_table(self):
        twelve = [("openbox + tint2", {"start": ok("on 12"), "runs": "1, then"})]
        thirteen = [("openbox + tint2", {"start": bad("on 13"), "runs": "1, now"})]
        with tempfile.TemporaryDirectory() as d:
            doc = os.path.join(d, "desktops.md")
            with open(doc, "w") as f:
                f.write("# Desktops\n\n" + desktops.BEGIN + "\nold\n" + desktops.END + "\n\n## Tray menus\n")
            write_doc(doc, matrix(twelve, ["openbox 3.6.1-10"], "make desktops"))
            write_doc(doc, matrix(thirteen, ["openbox 3.6.1-12"], "make desktops-debian13", "13"), "13")
            # Written again: in its place, once.
            write_doc(doc, matrix(thirteen, ["openbox 3.6.1-12"], "make desktops-debian13", "13"), "13")
            text = read(doc)
        begin13, end13 = desktops.markers("13")
        self.assertEqual((text.count(begin13), text.count(desktops.BEGIN)), (1, 1))
        self.assertLess(text.index(desktops.END), text.index(begin13))
        self.assertLess(text.index(end13), text.index("## Tray menus"))
        cases = [
            # release, the start cell, the versions
            ("12", "✔ on 12", {"openbox": "3.6.1-10"}),
            ("13", "✗ on 13", {"openbox": "3.6.1-12"}),
        ]
        for release, cell, versions in cases:
            with self.subTest(release=release):
                kept, kept_versions = kept_columns(text, release)
                self.assertEqual(kept[0][1]["start"], cell)
                self.assertEqual(kept_versions, versions)
        self.assertIn("## Desktop matrix, Debian 13", text)
        self.assertEqual(text.count("## Desktop matrix\n"), 1)


class IconBoxTest(unittest.TestCase):
    NOTE, BLUE, PANEL = (255, 255, 128), (0, 0, 255), (40, 40, 48)

    def panel(self, *patches):
        """A 120 x 20 panel picture with (x, y, w, h, colour) patches painted on it."""
        rows = [[self.PANEL] * 120 for _ in range(20)]
        for x, y, w, h, colour in patches:
            for j in range(y, y + h):
                for i in range(x, x + w):
                    rows[j][i] = colour
        return rows

    def test_the_icon_is_the_patch_of_both_its_colours(self):
        colours = (self.NOTE, self.BLUE)
        icon = [(90, 2, 16, 16, self.BLUE), (93, 5, 10, 10, self.NOTE)]
        cases = [
            ("the icon alone", icon, (90, 2, 16, 16)),
            # Plasma 6: a clock, or a highlight, in the launcher's blue.
            ("a blue clock beside it", icon + [(10, 4, 30, 12, self.BLUE)], (90, 2, 16, 16)),
            ("a yellow item far from it", icon + [(10, 4, 12, 12, self.NOTE)], (90, 2, 16, 16)),
            ("only the blue clock", [(10, 4, 30, 12, self.BLUE)], None),
            ("a patch of both colours wider than an icon", [(0, 0, 120, 20, self.BLUE), (5, 5, 5, 5, self.NOTE)], None),
            ("a few pixels only", [(50, 5, 3, 3, self.BLUE), (53, 5, 3, 3, self.NOTE)], None),
        ]
        for what, patches, box in cases:
            with self.subTest(what):
                self.assertEqual(desktops.icon_box(self.panel(*patches), colours), box)


if __name__ == "__main__":
    unittest.main()
