"""Input as a person gives it: the mouse and keyboard through xdotool, on
the desk's display."""


class DeskInput:
    """Mixed into Desk; needs self.run(cmd) on the desk's display."""

    def _xdo(self, *args):
        return self.run(["xdotool", *[str(a) for a in args]])

    def move(self, x, y):
        self._xdo("mousemove", x, y)

    def click(self, x, y, button=1, repeat=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "click", "--repeat", repeat, "--delay", 80, button)

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def press(self, x, y, button=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "mousedown", button)

    def release(self, x, y, button=1):
        self._xdo("mousemove", x, y, "sleep", "0.05", "mouseup", button)

    def drag(self, x0, y0, x1, y1, button=1, steps=10, step_delay=0.03, hold=()):
        """Press at (x0, y0), move in steps to (x1, y1), release there.
        hold: keys held down meanwhile, e.g. ("alt",) for the window manager's move."""
        args = []
        for k in hold:
            args += ["keydown", k]
        args += ["mousemove", x0, y0, "sleep", "0.05", "mousedown", button, "sleep", "0.1"]
        for i in range(1, steps + 1):
            args += ["mousemove", round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps),
                     "sleep", step_delay]
        args += ["sleep", "0.1", "mouseup", button]
        for k in reversed(hold):
            args += ["keyup", k]
        self._xdo(*args)

    def key(self, *keys):
        """Press and release each key in turn (xdotool names: Return, Escape, ctrl+a...)."""
        self._xdo("key", "--delay", 30, *keys)

    def type_text(self, text):
        self._xdo("type", "--delay", 30, text)
