"""Orca, the screen reader, as the tests and the soak start it: alone in a
process-id namespace of its own where the machine allows one."""

import functools
import subprocess
import sys

ORCA = "/usr/bin/orca"

# Orca refuses to start while any other process named orca runs for the same
# user (it looks with pgrep), so two desks' Orcas, or the user's own, would
# collide. In a process-id namespace of its own it sees only its own desk's.
ALONE = [
    ["unshare", "--pid", "--mount-proc", "--kill-child"],
    ["unshare", "--map-root-user", "--pid", "--mount-proc", "--kill-child"],  # without root
]


@functools.lru_cache(maxsize=None)
def alone_prefix():
    """The first way of running Orca alone that works here, or none (with a
    word on standard error) when none does."""
    for prefix in ALONE:
        try:
            if subprocess.run(prefix + ["true"], capture_output=True, timeout=10).returncode == 0:
                return tuple(prefix)
        except (OSError, subprocess.TimeoutExpired):
            pass
    sys.stderr.write("no process-id namespace for Orca: another Orca of this user would stop it\n")
    return ()
