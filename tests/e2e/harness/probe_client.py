"""The client side of the e2e probes (e2e_*_probe.cpp): a probe process
takes "TAG COMMAND ARGS..." lines through a FIFO and answers "TAG ANSWER" on
its standard output, which the desk keeps in the process's log; what
happens by itself comes as "event ...". The probe says "event ready" once
it can take commands."""

import itertools
import os

from .desk import Desk


class FifoProbe:
    """One probe process on a desk, started at once and ready on return."""

    _serial = itertools.count(1)

    def __init__(self, d, path, name="probe", env=None):
        self.d = d
        self.fifo = os.path.join(d.state, "%s.%d.fifo" % (name, next(self._serial)))
        os.mkfifo(self.fifo)
        # Read-write: opening never waits for the probe, writing never fails on it.
        self.fd = os.open(self.fifo, os.O_RDWR)
        self.proc = d.start([path, self.fifo], name=name, env=env)
        self.tags = itertools.count(1)
        self.sent = {}  # tag: the command, for messages
        d.wait_for(lambda: "ready" in self.events(), what="the probe to start\n" + self.log())

    @property
    def pid(self):
        return self.proc.pid

    def log(self):
        return Desk.log(self.proc)

    def lines(self):
        return [line.split(" ", 1) for line in self.log().splitlines() if " " in line]

    def events(self):
        return [text for tag, text in self.lines() if tag == "event"]

    def events_after(self, mark, count, what):
        """The events after the first mark ones, once there are count of them."""
        return self.d.wait_for(lambda: len(self.events()) >= mark + count and self.events()[mark:],
                               what="%s\n%s" % (what, self.log()))

    def send(self, *words):
        """Send a command; its tag, to wait for its answers by."""
        tag = "q%d" % next(self.tags)
        self.sent[tag] = " ".join(map(str, words))
        os.write(self.fd, (" ".join([tag, *map(str, words)]) + "\n").encode())
        return tag

    def answers(self, tag):
        return [text for t, text in self.lines() if t == tag]

    def wait_answer(self, tag, count=1, timeout=10):
        """The count-th answer to tag (a command may answer more than once)."""
        found = self.d.wait_for(lambda: len(self.answers(tag)) >= count and self.answers(tag), timeout,
                                what="answer %d to %s %s\n%s" % (count, tag, self.sent.get(tag, ""), self.log()))
        return found[count - 1]

    def ask(self, *words, timeout=10):
        """Send a command and return its first answer."""
        return self.wait_answer(self.send(*words), timeout=timeout)

    def close(self):
        try:
            os.close(self.fd)
        except OSError:
            pass
