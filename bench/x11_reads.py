#!/usr/bin/env python3
"""What the end-to-end harness's X11 reads cost on a running desk ($DISPLAY):
connecting, a 32-bit property read and a window tree, the median of five
rounds, for the harness's XConn and for any other file defining an XConn of
the same calls (an older client, from git show COMMIT:tests/e2e/harness/xwire.py).

    DISPLAY=:N bench/x11_reads.py [OTHER_XWIRE.py ...]"""

import importlib.util
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))


def load(path):
    spec = importlib.util.spec_from_file_location("other_%d" % abs(hash(path)), path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.XConn


def one_round(conn_class):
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
    return connect * 1e3, read * 1e3, tree * 1e3


def main():
    from harness.xwire import XConn
    clients = [("harness", XConn)] + [(path, load(path)) for path in sys.argv[1:]]
    rounds = {name: [] for name, _ in clients}
    for _ in range(5):
        for name, conn_class in clients:
            rounds[name].append(one_round(conn_class))
    for name, rows in rounds.items():
        connect, read, tree = (statistics.median(r[i] for r in rows) for i in range(3))
        print("%s: connect %.2f ms, a 32-bit property read %.3f ms, a window tree %.3f ms"
              % (name, connect, read, tree))


if __name__ == "__main__":
    main()
