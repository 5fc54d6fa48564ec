#!/usr/bin/env python3
"""The matrix's workspaces row rests on one verdict: whether a window is on
the workspace the user is on. A window left on another desktop, minimized or
unmapped there is not; one on every desktop is. Read as EWMH gives it, and
from sway's tree, where the one shown is named by its number."""

import json
import unittest

from harness.workspaces import ALL, HIDDEN, Workspaces

W = 0x400001


class Root:
    root = 1


class FakeDesk:
    """The properties a window manager publishes, nothing else."""

    def __init__(self, current=1, number=4, desktop=None, state=(), mapped=True, exists=True, env=None,
                 replies=None):
        self.x = Root()
        self.env = env or {}
        self.kind = None
        self.props = {"_NET_CURRENT_DESKTOP": [current], "_NET_NUMBER_OF_DESKTOPS": [number]}
        self.desktop, self.state, self.is_mapped, self.is_there = desktop, list(state), mapped, exists
        self.replies = replies or {}

    def cardinals(self, w, name):
        if w == Root.root:
            return self.props.get(name)
        return None if self.desktop is None else [self.desktop]

    def exists(self, w):
        return self.is_there

    def mapped(self, w):
        return self.is_mapped

    def net_wm_state(self, w):
        return self.state

    def run(self, cmd, check=True, timeout=30):
        class Reply:
            returncode, stderr = 0, ""
            stdout = json.dumps(self.replies[cmd[cmd.index("-t") + 1]])
        return Reply()


def sway(window_node, focused=2):
    """sway's answers: workspace 1 and 2 on one output, `focused` shown."""
    ws = [{"num": n, "name": str(n), "focused": n == focused, "visible": n == focused} for n in (1, 2)]
    tree = {"type": "root", "nodes": [{"type": "output", "nodes": [
        {"type": "workspace", "name": "1", "nodes": [], "floating_nodes": [window_node] if window_node else []},
        {"type": "workspace", "name": "2", "nodes": [], "floating_nodes": []}]}]}
    return {"env": {"SWAYSOCK": "/run/sway.sock"}, "replies": {"get_workspaces": ws, "get_tree": tree}}


class SeenTest(unittest.TestCase):
    def test_ewmh(self):
        cases = [
            # (what the window manager publishes, seen, words)
            (dict(desktop=1), True, "on desktop 2 of 4"),
            (dict(desktop=ALL), True, "on all desktops"),
            (dict(desktop=0), False, "left on desktop 1 of 4"),
            (dict(desktop=0, mapped=False), False, "left on desktop 1 of 4"),
            (dict(desktop=1, state=[HIDDEN]), False, "on desktop 2 of 4, hidden (_NET_WM_STATE_HIDDEN)"),
            (dict(desktop=ALL, mapped=False), False, "on all desktops, not mapped"),
            (dict(desktop=None), True, "no _NET_WM_DESKTOP"),
            (dict(desktop=1, exists=False), False, "gone"),
        ]
        for given, seen, words in cases:
            with self.subTest(**given):
                self.assertEqual(Workspaces(FakeDesk(**given)).seen(W), (seen, words))

    def test_sway(self):
        cases = [
            ({"window": W, "visible": True, "sticky": True}, True, "sticky"),
            ({"window": W, "visible": False, "sticky": False}, False,
             "on workspace 1, not visible (workspace 2 shown)"),
            (None, False, "not in sway's tree"),
        ]
        for node, seen, words in cases:
            with self.subTest(node=node):
                self.assertEqual(Workspaces(FakeDesk(**sway(node))).seen(W), (seen, words))
        # The one shown read by its number, counted from 0 as EWMH counts.
        self.assertEqual(Workspaces(FakeDesk(**sway(None, focused=2))).current(), 1)


if __name__ == "__main__":
    unittest.main()
