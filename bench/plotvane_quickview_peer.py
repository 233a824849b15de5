#!/usr/bin/python3
"""The numpy peer of bench_plotvane_quickview_bench.

Run by the benchmark itself (never by a shell) as
  plotvane_quickview_peer.py FOLDER NPTS SKIP   numpy.loadtxt of the point block (NPTS rows after SKIP lines) of every
                                               "*.prf" file of the folder, in name order.
Prints  peer_ms X: the fastest of three runs, timed here.
"""
import glob
import os
import sys
import time

import numpy as np


def scan(folder, npts, skip):
    total = 0
    for name in sorted(glob.glob(os.path.join(folder, "*.prf"))):
        points = np.loadtxt(name, skiprows=skip, max_rows=npts, delimiter="\t")
        total += points.shape[0]
    return total


def main():
    best = 1e30
    for _ in range(3):
        t = time.perf_counter()
        scan(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
        best = min(best, time.perf_counter() - t)
    print("peer_ms %.3f" % (best * 1e3))


if __name__ == "__main__":
    main()
