"""Another program that holds global keys: it grabs each key named on the
root window, as a program's global shortcut does, says "held" on its
standard output and keeps them until it is ended.

    python3 -m harness.key_holder ctrl+alt+n [ctrl+alt+shift+n ...]
"""

import signal
import sys

from .xwire import XConn

MODIFIERS = {"shift": 1, "ctrl": 4, "alt": 8, "super": 64}
# Caps Lock and Num Lock held or not: the key is the same to the user.
LOCKS = (0, 2, 16, 2 | 16)


def parse(key):
    *mods, letter = key.lower().split("+")
    if len(letter) != 1 or not letter.isalpha() or any(m not in MODIFIERS for m in mods):
        raise ValueError("not a key of letter and modifiers: %s" % key)
    return sum(MODIFIERS[m] for m in mods), ord(letter)  # a letter's keysym is its code


def hold(x, key):
    modifiers, keysym = parse(key)
    code = x.keycode(keysym)
    if code is None:
        raise LookupError("no key for %s on this keyboard" % key)
    for lock in LOCKS:
        x.grab_key(code, modifiers | lock)


def main(keys):
    x = XConn()
    for key in keys:
        hold(x, key)
    print("held", flush=True)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
