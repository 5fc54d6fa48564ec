#!/usr/bin/env python3
"""Reminders bring a hidden note back on their own: "Remind At" a time of day
typed the way the locale writes it, and "Remind In" a number of minutes."""

import time
import unittest

from harness.notes import CLOSE, HIDE, LABEL4, OPTION1, REMINDERS, TEXT2, NotesTest

# Seconds from typing the time to its moment. Typing it and the steps after
# (choose "Remind At", close the panel, hide the note) take about a second
# with xdotool; on a slower machine the next try allows more.
LEADS = (2, 4, 8)


class Reminders(NotesTest):
    locale = "C.UTF-8"  # long time format %H:%M:%S

    def open_panel(self, note):
        self.press_title_button(note, REMINDERS)
        self.d.wait_for(lambda: self.panel_shown(note), 5, what="the reminder panel shown")

    def close_panel(self, note):
        self.panel_click(note, LABEL4, dx=5, dy=5)
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the reminder panel closed by its w")

    def hide(self, note):
        self.press_title_button(note, HIDE)
        self.d.wait_for(lambda: not self.d.mapped(note), 5, what="the note hidden")

    def assertBackAsAfterAFiring(self, note):
        self.assertTrue(self.alive())
        # The firing closed the panel: the title strip shows again.
        self.d.wait_for(lambda: not self.panel_shown(note), 5, what="the panel closed by the firing")
        self.screenshot("back", note)

    def test_remind_at_brings_the_hidden_note_back(self):
        note = None
        for lead in LEADS:
            if note is not None and self.late_note_back(note):
                # Tried too late, and back: it would lie over the next note
                # made where it is; closed first, so that the clicks reach the new one.
                self.press_title_button(note, CLOSE)
                self.d.wait_for(lambda: not self.d.exists(note), 5, what="the note closed")
            note = self.create_note()
            moment = self.hide_till(note, lead, lambda: None)
            if moment:
                break
        else:
            self.fail("could not hide the note before its reminder was due")
        self.d.wait_for(lambda: self.d.mapped(note), moment - time.time() + 5,
                        what="the note back at %s" % time.strftime("%H:%M:%S", time.localtime(moment)))
        self.assertBackAsAfterAFiring(note)

    def test_remind_in_one_minute_brings_the_hidden_note_back(self):
        note = self.create_note()
        self.open_panel(note)
        self.type_into(note, TEXT2, "1")
        self.panel_click(note, OPTION1)
        chosen = time.monotonic()
        self.screenshot("remind-in", note)
        self.close_panel(note)
        self.hide(note)
        self.d.wait_for(lambda: self.d.mapped(note), 75 - (time.monotonic() - chosen), interval=0.25,
                        what="the note back after a minute")
        # It was the minute's tick, not any earlier one, that brought it back.
        self.assertGreater(time.monotonic() - chosen, 45)
        self.assertBackAsAfterAFiring(note)


if __name__ == "__main__":
    unittest.main()
