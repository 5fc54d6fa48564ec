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


if __name__ == "__main__":
    unittest.main()
