#!/usr/bin/env python3
"""What the end-to-end harness's X11 reads cost on a running desk ($DISPLAY):
a fresh process that imports the client and connects (as each readiness
check of testdesk.sh is), connecting, a 32-bit property read and a window
tree, the median of five rounds, for the harness's XConn and for any other file defining an XConn of
the same calls (an older client, from git show COMMIT:tests/e2e/harness/xwire.py).

    DISPLAY=:N bench/x11_reads.py [OTHER_XWIRE.py ...]"""

import importlib.machinery
import os
import statistics
import subprocess
import sys
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))


def load(path):
    loader = importlib.machinery.SourceFileLoader("other_%d" % abs(hash(path)), path)
    module = types.ModuleType(loader.name)
    loader.exec_module(module)
    return module.XConn


def fresh_process(path):
    """Seconds for a new Python to import the client at path and connect."""
    folder, module = os.path.split(path)
    code = "import sys; sys.path.insert(0, %r); from %s import XConn; XConn()" % (folder, module[:-3])
    start = time.perf_counter()
    subprocess.run([sys.executable, "-c", code], check=True)
    return time.perf_counter() - start


def one_round(conn_class, path):
    process = fresh_process(path)
    start = time.perf_counter()
    x = conn_class()
    connect = time.perf_counter() - start
    start = time.perf_counter()
    for _ in range(1000):
        x.cardinals(x.root, "_NET_WORKAREA")
    read = (time.perf_counter() - start) / 1000
    start = time.perf_counter()
    for _ in range(200):
        x.query_tree(x.root)
    tree = (time.perf_counter() - start) / 200
    x.close()
    return process * 1e3, connect * 1e3, read * 1e3, tree * 1e3


def main():
    from harness.xwire import XConn
    harness = os.path.join(HERE, "..", "tests", "e2e", "harness", "xwire.py")
    clients = [(harness, XConn)] + [(path, load(path)) for path in sys.argv[1:]]
    rounds = {path: [] for path, _ in clients}
    for _ in range(5):
        for path, conn_class in clients:
            rounds[path].append(one_round(conn_class, path))
    for path, rows in rounds.items():
        process, connect, read, tree = (statistics.median(r[i] for r in rows) for i in range(4))
        print("%s: a process that connects %.0f ms, connecting %.2f ms, a 32-bit property read %.3f ms,"
              " a window tree %.3f ms" % (os.path.relpath(path), process, connect, read, tree))


if __name__ == "__main__":
    main()
