#!/usr/bin/python3
"""The numpy peer of bench_plotvane_open_bench: numpy.loadtxt of the same XYSIGMA files that the benchmark loads
through a buffer file (a title line, then x, y and sigma on each line), as float32 arrays.

Run by the benchmark itself (never by a shell) as  plotvane_open_peer.py FOLDER FILES. Prints  load_ms X: the
fastest of three loads of every file, timed here.
"""
import os
import sys
import time

import numpy as np


def main():
    folder, files = sys.argv[1], int(sys.argv[2])
    names = [os.path.join(folder, "p%03d.xy" % k) for k in range(1, files + 1)]
    best = 1e30
    for _ in range(3):
        t0 = time.perf_counter()
        for name in names:
            data = np.loadtxt(name, skiprows=1, dtype=np.float32)
            x, y, var = data[:, 0], data[:, 1], data[:, 2] * data[:, 2]
            assert x.size > 1 and y.size == x.size and var.size == x.size
        best = min(best, time.perf_counter() - t0)
    print("load_ms %.3f" % (best * 1e3))


if __name__ == "__main__":
    main()
